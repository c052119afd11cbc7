#include "UI/Widgets/ButtonAccessible.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/IconButton.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QtTest>

// The buttons the application draws, read by a screen reader: each one through the application's
// own interface, the first one made in the process too (its title is announced, and its interface
// made, while it is being built).
class TestButtonAccessible : public QObject {
    Q_OBJECT

private slots:
    // Three choices that exclude each other, made as the toolbar makes its sources: Tab stops on
    // the chosen one, the arrows reach the others, so all three read focusable.
    void everyButtonReadsThroughItsInterface()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        QList<CapsuleButton *> choices;
        for (const QString &title : {QStringLiteral("听我说"), QStringLiteral("听电脑"), QStringLiteral("同时听")}) {
            auto *choice = new CapsuleButton(title, QString(), CapsuleButton::pillLook(false), &window);
            choice->setCheckable(true);
            choice->setAutoExclusive(true);
            row->addWidget(choice);
            choices << choice;
        }
        auto *icon = new IconButton(QStringLiteral("trash"), QStringLiteral("删除"), &window);
        row->addWidget(icon);
        choices.last()->setChecked(true);
        for (CapsuleButton *choice : std::as_const(choices))
            choice->setFocusPolicy(choice->isChecked() ? Qt::TabFocus : Qt::NoFocus);
        window.show();

        for (CapsuleButton *choice : std::as_const(choices)) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(choice);
            QVERIFY2(dynamic_cast<ButtonAccessible *>(read), qPrintable(choice->text()));
            QCOMPARE(read->role(), QAccessible::RadioButton);
            QVERIFY2(read->state().focusable, qPrintable(choice->text()));
            QCOMPARE(read->state().checked, choice->isChecked());
        }
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(icon);
        QVERIFY(dynamic_cast<ButtonAccessible *>(read));
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("删除"));
    }
};

QTEST_MAIN(TestButtonAccessible)
#include "tst_ButtonAccessible.moc"
