// The main window's vocabulary and glossary sheets are these views, over the controller's
// stores; a word collected in a review tab is in the vocabulary book when it opens.

#include "UI/AppFakes.h"
#include "UI/History/ReviewListView.h"
#include "UI/History/ReviewSegmentRow.h"
#include "UI/History/ReviewWordButton.h"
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
        a.rig.settings.setOnboardingVersion(2);
        a.app->openMainWindow();
        SessionController &c = a.controller();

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
        ReviewListView review(record, *c.vocab(), nullptr, [](const QString &) {});
        review.show();
        for (ReviewWordButton *word : review.rows().at(0)->wordButtons())
            if (word->text() == QStringLiteral("attention."))
                QTest::mouseClick(word, Qt::LeftButton);

        c.setShowVocab(true);
        QTRY_VERIFY(qobject_cast<VocabBookView *>(a.app->mainWindow().sheet()));
        auto *book = static_cast<VocabBookView *>(a.app->mainWindow().sheet());
        QCOMPARE(book->cards().size(), 1);
        QCOMPARE(book->cards().at(0)->findChild<QLabel *>(QStringLiteral("word"))->text(), QStringLiteral("attention"));
        book->reject();
        QTRY_VERIFY(!c.showVocab());
    }
};

QTEST_MAIN(TestVocabSheets)
#include "tst_VocabSheets.moc"
