// The glossary sheet over a real glossary in a temporary data root, and over the session
// controller for the rules' effect on the next translation; offscreen.

#include "App/SessionFakes.h"
#include "Model/Glossary.h"
#include "UI/AccessibleTree.h"
#include "UI/Main/TextFieldKeyGuard.h"
#include "UI/Vocab/GlossaryRow.h"
#include "UI/Vocab/GlossaryView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace fakes;

namespace {

// The sheet is opened over a shown parent window. The view is declared after the window, so it is
// destroyed first and is already gone when the window deletes its children.
struct SheetRig {
    QWidget window;
    std::unique_ptr<GlossaryView> view;

    explicit SheetRig(Glossary &glossary)
    {
        window.resize(600, 500);
        window.show();
        view = std::make_unique<GlossaryView>(glossary, &window);
        view->open();
        // The sheet must be the active window before keys are sent, or key clicks and focus checks
        // in the tests would not reach its fields.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
    }
};

// Typed one character at a time, as a keyboard or input method delivers text (any script).
void type(QWidget *field, const QString &text)
{
    // Each character is sent as a key click carrying only text, with Key_unknown as the key, so
    // QLineEdit inserts it as typed text. Each character is one edit, which is what lets the tests
    // count one save per keystroke.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The saved file's rules as "find→replace".
QStringList savedRules(const Glossary &glossary)
{
    // The file is read from disk at the glossary's url, so the checks see what was written rather
    // than the glossary's memory.
    QFile file(glossary.url());
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    QStringList rules;
    // The file is a JSON array of objects; a missing key reads as an empty string, so a rule with
    // both fields empty reads "→".
    for (const QJsonValue value : QJsonDocument::fromJson(file.readAll()).array())
        rules << value[QStringLiteral("find")].toString() + QStringLiteral("→")
                     + value[QStringLiteral("replace")].toString();
    return rules;
}

} // namespace

class TestGlossaryView : public QObject {
    Q_OBJECT

private slots:
    void typingSavesEachChangeAndKeepsFocus()
    {
        TestEnvironment environment;
        Glossary glossary;
        SheetRig rig(glossary);
        GlossaryView &view = *rig.view;
        QVERIFY(view.rows().isEmpty());
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("caption")));

        // Adding a row writes an empty rule to the file at once, before anything is typed.
        QTest::mouseClick(view.addButton(), Qt::LeftButton);
        QCOMPARE(view.rows().size(), 1);
        QCOMPARE(savedRules(glossary), QStringList{QStringLiteral("→")});
        QLineEdit *find = view.rows().at(0)->findField();
        QCOMPARE(find->placeholderText(), QStringLiteral("查找（如 莫尔文）"));
        QCOMPARE(view.rows().at(0)->replaceField()->placeholderText(), QStringLiteral("替换为（如 Morvin）"));
        QTRY_VERIFY(find->hasFocus());

        QSignalSpy saves(&glossary, &Glossary::rulesChanged);
        type(find, QStringLiteral("Mrvn"));
        // Four characters typed give four rulesChanged signals: each keystroke is saved on its
        // own.
        QCOMPARE(saves.count(), 4);
        QCOMPARE(savedRules(glossary), QStringList{QStringLiteral("Mrvn→")});
        // A correction in the middle: the cursor stays where the person types.
        find->setCursorPosition(1);
        type(find, QStringLiteral("o"));
        QCOMPARE(find->text(), QStringLiteral("Morvn"));
        QCOMPARE(find->cursorPosition(), 2);
        QVERIFY(find->hasFocus());
        QCOMPARE(view.rows().at(0)->findField(), find);
        QCOMPARE(saves.count(), 5);

        QLineEdit *replace = view.rows().at(0)->replaceField();
        replace->setFocus();
        type(replace, QStringLiteral("莫尔文"));
        QCOMPARE(savedRules(glossary), QStringList{QStringLiteral("Morvn→莫尔文")});
        QVERIFY(replace->hasFocus());
        // The placeholders went with the first character: the fields keep names of their own.
        QCOMPARE(accessibleTree::of(find)->text(QAccessible::Name), QStringLiteral("查找"));
        QCOMPARE(accessibleTree::of(replace)->text(QAccessible::Name), QStringLiteral("替换为"));

        // A change made elsewhere shows without disturbing the field in use.
        QList<GlossaryRule> rules = glossary.rules();
        // The glossary is changed from outside, with a rule placed in front. The existing row
        // moves to index 1 with the same field object and keeps focus, and the next keystroke
        // updates that moved rule rather than the new first one.
        rules.prepend(GlossaryRule{QUuid::createUuid(), QStringLiteral("AI"), QStringLiteral("人工智能")});
        glossary.setRules(rules);
        QCOMPARE(view.rows().size(), 2);
        QCOMPARE(view.rows().at(1)->replaceField(), replace);
        QVERIFY(replace->hasFocus());
        type(replace, QStringLiteral("!"));
        QCOMPARE(savedRules(glossary), (QStringList{QStringLiteral("AI→人工智能"), QStringLiteral("Morvn→莫尔文!")}));
    }

    // Chinese in a field stands where Latin text does: centred in its height, after the same
    // padding on the left.
    void chineseSitsLikeLatinInTheFields()
    {
        TestEnvironment environment;
        Glossary glossary;
        glossary.setRules({GlossaryRule{QUuid::createUuid(), QStringLiteral("莫尔文"), QStringLiteral("Morvin")}});
        SheetRig rig(glossary);
        const GlossaryRow *row = rig.view->rows().at(0);
        // Focus leaves both fields, so a blinking text cursor cannot add pixels to either field's
        // ink box.
        rig.view->addButton()->setFocus(); // no text cursor in either field
        QCoreApplication::processEvents();
        // The box of the pixels that differ from the field's own fill, inside its frame.
        const auto ink = [](QLineEdit *field) {
            const QImage image = field->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            const QColor fill = field->palette().color(QPalette::Base);
            QRect box;
            // Scanning starts three pixels inside each edge to skip the frame. Each pixel whose
            // lightness differs from the Base fill by more than 60 joins the box, in logical
            // coordinates, while sampling uses the image's device pixels.
            for (int y = 3; y < field->height() - 3; ++y) {
                for (int x = 3; x < field->width() - 3; ++x) {
                    const QColor pixel = image.pixelColor(QPoint(x, y) * ratio);
                    if (std::abs(pixel.lightness() - fill.lightness()) > 60)
                        box |= QRect(x, y, 1, 1);
                }
            }
            return box;
        };
        const QRect chinese = ink(row->findField());
        const QRect latin = ink(row->replaceField());
        QVERIFY(!chinese.isEmpty() && !latin.isEmpty());
        // The Chinese text's vertical centre must lie within 2 pixels of the field's middle, and
        // its left edge within 2 pixels of the Latin text's left edge in the other field.
        const int middle = row->findField()->height() / 2;
        QVERIFY2(std::abs(chinese.center().y() - middle) <= 2,
                 qPrintable(QStringLiteral("%1 in %2").arg(chinese.center().y()).arg(row->findField()->height())));
        QVERIFY2(std::abs(chinese.left() - latin.left()) <= 2,
                 qPrintable(QStringLiteral("%1 and %2").arg(chinese.left()).arg(latin.left())));
    }

    void removingKeepsTheOthers()
    {
        TestEnvironment environment;
        Glossary glossary;
        const GlossaryRule first{QUuid::createUuid(), QStringLiteral("Bob"), QStringLiteral("鲍勃")};
        // Two rules share the find text "Bob", so removing the first must pick it by identity and
        // not by text.
        const GlossaryRule twin{QUuid::createUuid(), QStringLiteral("Bob"), QStringLiteral("罗伯特")};
        const GlossaryRule last{QUuid::createUuid(), QStringLiteral("Ann"), QStringLiteral("安")};
        glossary.setRules({first, twin, last});
        SheetRig rig(glossary);
        GlossaryView &view = *rig.view;
        QCOMPARE(view.rows().size(), 3);
        QPointer<GlossaryRow> twinRow = view.rows().at(1);
        QPointer<GlossaryRow> firstRow = view.rows().at(0);

        // The twin's row widget moves to index 0. The removed row is deleted later, which is why
        // its QPointer is awaited with QTRY rather than checked at once.
        QTest::mouseClick(firstRow->removeButton(), Qt::LeftButton);
        QCOMPARE(savedRules(glossary), (QStringList{QStringLiteral("Bob→罗伯特"), QStringLiteral("Ann→安")}));
        QCOMPARE(view.rows().at(0), twinRow.data());
        QTRY_VERIFY(!firstRow);
        // The row of a rule now at another place writes there.
        twinRow->replaceField()->setFocus();
        type(twinRow->replaceField(), QStringLiteral("!"));
        QCOMPARE(savedRules(glossary), (QStringList{QStringLiteral("Bob→罗伯特!"), QStringLiteral("Ann→安")}));

        // Return pressed on the sheet itself closes it and leaves the two remaining rules in
        // place.
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(!view.isVisible());
        QCOMPARE(glossary.rules().size(), 2);
    }

    // Tab reaches each rule's remove button, named by its rule; Space and Return remove the rule
    // and leave the focus on the remove button that takes its place, never closing the sheet.
    void rulesAreRemovedFromTheKeyboard()
    {
        TestEnvironment environment;
        TextFieldKeyGuard::install();
        Glossary glossary;
        glossary.setRules({GlossaryRule{QUuid::createUuid(), QStringLiteral("Bob"), QStringLiteral("鲍勃")},
                           GlossaryRule{QUuid::createUuid(), QStringLiteral("Ann"), QString()},
                           GlossaryRule{QUuid::createUuid(), QString(), QString()}});
        SheetRig rig(glossary);
        GlossaryView &view = *rig.view;
        QVERIFY2(accessibleTree::unnamedControls(&view).isEmpty(),
                 qPrintable(accessibleTree::unnamedControls(&view).join(QStringLiteral(", "))));
        QCOMPARE(accessibleTree::unnamedTabStops(&view), QStringList());
        QAccessibleInterface *sheet = accessibleTree::of(&view);
        // A remove button is named after its rule: find → replace, with （空） for an empty
        // replacement, and 删除空规则 when both sides are empty.
        for (const QString &name : {QStringLiteral("删除规则：Bob → 鲍勃"), QStringLiteral("删除规则：Ann → （空）"),
                                    QStringLiteral("删除空规则")})
            QVERIFY2(accessibleTree::find(sheet, QAccessible::Button, name), qPrintable(name));
        // The name follows what is typed.
        view.rows().at(1)->replaceField()->setFocus();
        type(view.rows().at(1)->replaceField(), QStringLiteral("安"));
        QVERIFY(accessibleTree::find(sheet, QAccessible::Button, QStringLiteral("删除规则：Ann → 安")));

        // From the first rule's second field, Tab goes to its remove button.
        view.rows().at(0)->replaceField()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), view.rows().at(0)->removeButton());
        // Space removes the first rule. Focus moves to the remove button of the row that now comes
        // first, rather than falling back to another control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(savedRules(glossary), (QStringList{QStringLiteral("Ann→安"), QStringLiteral("→")}));
        QCOMPARE(QApplication::focusWidget(), view.rows().at(0)->removeButton());

        // Return on a remove button removes a rule, unlike Return on the sheet, and the sheet
        // stays open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(savedRules(glossary), QStringList{QStringLiteral("→")});
        QVERIFY(view.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        // With the last rule gone there is no remove button left, so focus goes to the add button.
        QTRY_VERIFY(glossary.rules().isEmpty());
        QCOMPARE(QApplication::focusWidget(), view.addButton());
        QVERIFY(view.isVisible());
    }

    // With more rules than show, 添加规则 from the keyboard scrolls the new rule's 查找 field into
    // view before anything is typed there, and a screen reader finds it focused on the screen.
    void addedRuleFieldComesIntoView()
    {
        TestEnvironment environment;
        TextFieldKeyGuard::install();
        Glossary glossary;
        QList<GlossaryRule> rules;
        // 300 rules make the list far taller than its viewport, so a new last row starts out of
        // sight.
        for (int i = 0; i < 300; ++i)
            rules << GlossaryRule{QUuid::createUuid(), QStringLiteral("term %1").arg(i),
                                  QStringLiteral("词 %1").arg(i)};
        glossary.setRules(rules);
        SheetRig rig(glossary);
        GlossaryView &view = *rig.view;
        auto *list = view.findChild<QScrollArea *>(QStringLiteral("ruleList"));
        QVERIFY(list);

        // The add button gets keyboard focus as if reached by Tab before Space is pressed on it.
        view.addButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.addButton(), Qt::Key_Space);
        QTRY_COMPARE(glossary.rules().size(), 301);
        QLineEdit *find = view.rows().last()->findField();
        QTRY_VERIFY(find->hasFocus());
        // find is captured by reference so that the same check applies to the new field assigned
        // at the end. The field counts as in view only when it is visible and its whole rectangle,
        // mapped into the viewport's coordinates, lies inside the viewport.
        const auto inView = [list, &find] {
            const QRect field(find->mapTo(list->viewport(), QPoint(0, 0)), find->size());
            return find->isVisible() && list->viewport()->rect().contains(field);
        };
        QTRY_VERIFY(inView());
        QAccessibleInterface *field = accessibleTree::of(find);
        QVERIFY(field->state().focused);
        // Screen-reader coordinates are checked too: the focused field's accessible rectangle must
        // lie inside the viewport's.
        QVERIFY(accessibleTree::of(list->viewport())->rect().contains(field->rect()));
        type(find, QStringLiteral("Morvin"));
        QCOMPARE(glossary.rules().last().find, QStringLiteral("Morvin"));
        QVERIFY(inView());

        // By the mouse, from the top of the list, the same.
        list->verticalScrollBar()->setValue(0);
        QTest::mouseClick(view.addButton(), Qt::LeftButton);
        QTRY_COMPARE(glossary.rules().size(), 302);
        find = view.rows().last()->findField();
        QTRY_VERIFY(find->hasFocus() && inView());
    }

    void ruleTypedAppliesToTheNextTranslatedLine()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        Transcriber *mic = rig.transcribers.at(0);
        // "Hello Anna" is heard before any rule exists, and "Anna again" after the rule is typed.
        // Both translations arrive once the rule is in place.
        mic->onFinal(QStringLiteral("Hello Anna"), 0.0, 1.0);
        const QUuid before = c.store()->segments().last().id;

        SheetRig sheet(*c.glossary());
        QTest::mouseClick(sheet.view->addButton(), Qt::LeftButton);
        GlossaryRow *row = sheet.view->rows().at(0);
        type(row->findField(), QStringLiteral("Anna"));
        row->replaceField()->setFocus();
        type(row->replaceField(), QStringLiteral("安娜"));

        mic->onFinal(QStringLiteral("Anna again"), 1.0, 2.0);
        const QUuid after = c.store()->segments().last().id;
        c.translator()->onResult(before, QStringLiteral("你好 Anna"));
        c.translator()->onResult(after, QStringLiteral("Anna 又来了"));
        // Both lines come out with 安娜, so the rule applies to a translation when its result
        // arrives, even for a line heard before the rule was added.
        QCOMPARE(c.store()->segments().at(0).chinese, std::optional<QString>(QStringLiteral("你好 安娜")));
        QCOMPARE(c.store()->segments().at(1).chinese, std::optional<QString>(QStringLiteral("安娜 又来了")));
        auto stop = c.stop();
        Rig::pump();
    }
};

QTEST_MAIN(TestGlossaryView)
#include "tst_GlossaryView.moc"
