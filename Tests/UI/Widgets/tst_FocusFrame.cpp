#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Theme/Appearance.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/IconButton.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

// The buttons the application draws itself and the controls its style draws (push and tool
// buttons, combo boxes, sliders), in a dialog as a sheet holds them: the first one takes the focus
// when the dialog opens, but each shows its focus frame only once Tab has moved the keyboard
// there; Return and Space press the focused one and no window shortcut on those keys fires.
class TestFocusFrame : public QObject {
    Q_OBJECT

    static QImage look(QWidget *button)
    {
        QImage image(button->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        button->render(&image);
        return image;
    }

private slots:
    void initTestCase()
    {
        Appearance::apply(false);
        TextFieldKeyGuard::install();
    }

    // The buttons the application paints and the controls its style draws, in Tab order.
    void frameOnlyAfterTheKeyboardMovedThere()
    {
        QDialog dialog;
        auto *layout = new QHBoxLayout(&dialog);
        auto *capsule =
            new CapsuleButton(QStringLiteral("授权"), QString(), CapsuleButton::capsuleLook(false), &dialog);
        auto *icon = new IconButton(QStringLiteral("trash"), QStringLiteral("删除"), &dialog);
        auto *push = new QPushButton(QStringLiteral("导出"), &dialog);
        auto *back = new QPushButton(QStringLiteral("上一步"), &dialog);
        back->setFlat(true);
        auto *combo = new QComboBox(&dialog);
        combo->addItem(QStringLiteral("英语（美国） (en-US)"));
        auto *slider = new QSlider(Qt::Horizontal, &dialog);
        auto *tool = new QToolButton(&dialog);
        tool->setText(QStringLiteral("场景"));
        tool->setFocusPolicy(Qt::StrongFocus);
        auto *flat = new QToolButton(&dialog);
        flat->setText(QStringLiteral("更多"));
        flat->setAutoRaise(true);
        flat->setFocusPolicy(Qt::StrongFocus);
        const QList<QWidget *> controls = {capsule, icon, push, back, combo, slider, tool, flat};
        for (QWidget *control : controls)
            layout->addWidget(control);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Opening gave the first button the focus, not the keyboard's frame: it looks as it does
        // once the focus has left it.
        QTRY_VERIFY(capsule->hasFocus());
        QList<QImage> atRest;
        for (QWidget *control : controls)
            atRest << look(control);

        for (qsizetype i = 1; i < controls.size(); ++i) {
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
            QVERIFY2(controls[i]->hasFocus(), controls[i]->metaObject()->className());
            QVERIFY2(look(controls[i]) != atRest[i], controls[i]->metaObject()->className());
            QVERIFY2(look(controls[i - 1]) == atRest[i - 1], controls[i - 1]->metaObject()->className());
        }
        for (qsizetype i = controls.size() - 2; i >= 0; --i) {
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Backtab);
            QVERIFY(controls[i]->hasFocus());
            QVERIFY2(look(controls[i]) != atRest[i], controls[i]->metaObject()->className());
            QCOMPARE(look(controls[i + 1]), atRest[i + 1]);
        }
    }

    // A click gives a control the focus but not the frame, until Tab is used in its window.
    void noFrameAfterAClick()
    {
        QDialog dialog;
        auto *layout = new QHBoxLayout(&dialog);
        auto *first = new QPushButton(QStringLiteral("关闭"), &dialog);
        auto *push = new QPushButton(QStringLiteral("刷新"), &dialog);
        auto *combo = new QComboBox(&dialog);
        combo->addItem(QStringLiteral("英语（英国） (en-GB)"));
        auto *slider = new QSlider(Qt::Horizontal, &dialog);
        for (QWidget *control : {static_cast<QWidget *>(first), static_cast<QWidget *>(push),
                                 static_cast<QWidget *>(combo), static_cast<QWidget *>(slider)})
            layout->addWidget(control);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (QWidget *control : {static_cast<QWidget *>(push), static_cast<QWidget *>(slider)}) {
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
            QVERIFY(control->hasFocus());
            const QImage clicked = look(control);
            first->setFocus(Qt::OtherFocusReason);
            QCOMPARE(look(control), clicked);
        }
    }

    void returnAndSpacePressTheFocusedButtonNotTheWindowsShortcut_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void returnAndSpacePressTheFocusedButtonNotTheWindowsShortcut()
    {
        QFETCH(int, key);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *capsule =
            new CapsuleButton(QStringLiteral("新对话"), QString(), CapsuleButton::capsuleLook(true), &window);
        auto *icon = new IconButton(QStringLiteral("trash"), QStringLiteral("删除"), &window);
        layout->addWidget(capsule);
        layout->addWidget(icon);
        QShortcut shortcut(QKeySequence(key), &window);
        QSignalSpy fired(&shortcut, &QShortcut::activated);
        QSignalSpy pressed(icon, &QAbstractButton::clicked);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        icon->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.windowHandle(), Qt::Key(key));
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(fired.count(), 0);

        // With no button focused, the key is the window's.
        icon->clearFocus();
        window.setFocus();
        QTest::keyClick(window.windowHandle(), Qt::Key(key));
        QCOMPARE(fired.count(), 1);
        QCOMPARE(pressed.count(), 1);
    }
};

QTEST_MAIN(TestFocusFrame)
#include "tst_FocusFrame.moc"
