#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Theme/Appearance.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/IconButton.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

// The buttons the application draws itself, in a dialog as a sheet holds them: the first one takes
// the focus when the dialog opens, but shows its focus frame only once Tab has moved the keyboard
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

    void frameOnlyAfterTheKeyboardMovedThere()
    {
        QDialog dialog;
        auto *layout = new QHBoxLayout(&dialog);
        auto *capsule =
            new CapsuleButton(QStringLiteral("授权"), QString(), CapsuleButton::capsuleLook(false), &dialog);
        auto *icon = new IconButton(QStringLiteral("trash"), QStringLiteral("删除"), &dialog);
        layout->addWidget(capsule);
        layout->addWidget(icon);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Opening gave the first button the focus, not the keyboard's frame: it looks as it does
        // once the focus has left it.
        QTRY_VERIFY(capsule->hasFocus());
        const QImage capsuleOpened = look(capsule);
        const QImage iconAtRest = look(icon);

        QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
        QVERIFY(icon->hasFocus());
        QCOMPARE(look(capsule), capsuleOpened);
        QVERIFY(look(icon) != iconAtRest);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Backtab);
        QVERIFY(capsule->hasFocus());
        QVERIFY(look(capsule) != capsuleOpened);
        QCOMPARE(look(icon), iconAtRest);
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
