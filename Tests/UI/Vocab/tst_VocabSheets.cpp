// The main window's vocabulary and glossary sheets are these views, over the controller's
// stores; a word collected in a review tab is in the vocabulary book when it opens.

#include "Model/HistoryStore.h"
#include "Support/UpdateFakes.h"
#include "UI/AppFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/LineListView.h"
#include "UI/MainWindow.h"
#include "UI/Vocab/GlossaryView.h"
#include "UI/Vocab/VocabBookView.h"
#include "UI/Vocab/VocabCard.h"

#include <QLabel>
#include <QtTest>

using namespace fakes;

class TestVocabSheets : public QObject {
    Q_OBJECT

private slots:
    void collectedWordShowsInTheBook()
    {
        AppRig a;
        // The onboarding version is set before the main window opens.
        a.rig.settings.setOnboardingVersion(2);
        a.app->openMainWindow();
        SessionController &c = a.controller();

        // Setting the controller's flag brings up a glossary sheet, and rejecting it must clear
        // the flag again, as the QTRY below checks.
        c.setShowGlossary(true);
        QTRY_VERIFY(qobject_cast<GlossaryView *>(a.app->mainWindow().sheet()));
        a.app->mainWindow().sheet()->reject();
        QTRY_VERIFY(!c.showGlossary());

        SessionRecord record;
        record.title = QStringLiteral("神经网络讲座");
        Segment line;
        line.english = QStringLiteral("Today we look at attention.");
        line.chinese = QStringLiteral("今天我们来看注意力。");
        record.segments << line;
        // Collected on the review tab of the application's detail.
        HistoryStore history;
        FakeDesktopLinks desktop;
        // The detail is built over the controller's own store, so a word collected here lands in
        // the store that the main window's book reads.
        ConversationDetail detail(record, history, c.vocab(), true, QStringLiteral("readback"), desktop, [] {});
        detail.resize(560, 500);
        detail.show();
        LineListView *review = detail.lines(ConversationDetail::Tab::review);
        // Word indexes count from zero (Today, we, look, at, attention.), so 4 is the word that
        // carries the full stop.
        const QRect word = review->targetRect(1, {LineRowPainter::Target::word, 4}); // "attention."
        // One click collects the word together with its sentence and the record's title.
        QTest::mouseClick(review->viewport(), Qt::LeftButton, {}, word.center());

        c.setShowVocab(true);
        QTRY_VERIFY(qobject_cast<VocabBookView *>(a.app->mainWindow().sheet()));
        // The QTRY above has already confirmed that the sheet is a VocabBookView.
        auto *book = static_cast<VocabBookView *>(a.app->mainWindow().sheet());
        QCOMPARE(book->cards().size(), 1);
        // The word was clicked with its full stop, and the card shows it without one.
        QCOMPARE(book->cards().at(0)->findChild<QLabel *>(QStringLiteral("word"))->text(), QStringLiteral("attention"));
        book->reject();
        QTRY_VERIFY(!c.showVocab());
    }
};

QTEST_MAIN(TestVocabSheets)
#include "tst_VocabSheets.moc"
