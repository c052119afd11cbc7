// The live list in the real main window, on the controller over fake engines,
// offscreen.

#include "UI/AppFakes.h"
#include "UI/Live/LiveEmptyPlaceholder.h"
#include "UI/Live/SegmentRow.h"
#include "UI/Live/ThinkingDots.h"
#include "UI/Live/TranscriptList.h"
#include "UI/Live/VolatileRow.h"
#include "UI/Main/ContentView.h"
#include "UI/Main/MascotView.h"
#include "UI/MainWindow.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/Chip.h"
#include "UI/Widgets/PaletteLabel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace fakes;

namespace {

struct ListRig : AppRig {
    ListRig()
    {
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        listen(AudioSource::both);
    }
    ContentView &content() { return app->mainWindow().content(); }
    TranscriptList &list() { return *qobject_cast<TranscriptList *>(content().transcriptList()); }
    TranscriptStore &store() { return *controller().store(); }
    QScrollBar &bar() { return *list().scrollArea()->verticalScrollBar(); }

    Segment append(const QString &english, std::optional<QString> chinese = QStringLiteral("译文"))
    {
        Segment s;
        s.english = english;
        s.chinese = std::move(chinese);
        store().appendSegment(s);
        settle();
        return s;
    }
    // Lets the layouts and the scroll range catch up, as the event loop does
    // between changes.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            append(QStringLiteral("Line number %1 of the lecture.").arg(i));
    }
};

} // namespace

class TestTranscriptList : public QObject {
    Q_OBJECT

private slots:
    void pluggedIntoTheWindow()
    {
        ListRig a;
        QCOMPARE(a.content().transcriptList()->objectName(), QStringLiteral("transcriptList"));
        QCOMPARE(a.content().middle(), a.content().transcriptList());
        // Nothing heard yet: the placeholder, its mascot following the controller.
        LiveEmptyPlaceholder *placeholder = a.list().emptyPlaceholder();
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->mascot()->mascotSize(), 88);
        QCOMPARE(placeholder->mascot()->state(), SessionState::listening);
        a.controller().pause();
        QCOMPARE(placeholder->mascot()->state(), SessionState::paused);
        QCOMPARE(placeholder->hint()->text(), QStringLiteral("正在聆听——有声音就会出字"));
        QVERIFY(a.list().segmentRows().isEmpty());
    }

    void segmentRowShows_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese"); // "-": pending
        QTest::addColumn<QString>("origin");  // "-": none
        QTest::addColumn<QString>("language");
        QTest::newRow("translated") << "Good morning."
                                    << "早上好。"
                                    << "-"
                                    << "";
        QTest::newRow("pending, computer") << "Good morning."
                                           << "-"
                                           << "电脑"
                                           << "";
        QTest::newRow("markup stays characters") << "<b>x</b>"
                                                 << "<i>y</i>"
                                                 << "我"
                                                 << "";
        QTest::newRow("spoken in Chinese") << "大家好"
                                           << "大家好"
                                           << "-"
                                           << "zh";
    }
    void segmentRowShows()
    {
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(QString, origin);
        QFETCH(QString, language);
        Segment s;
        s.english = english;
        if (chinese != QLatin1String("-"))
            s.chinese = chinese;
        s.origin = audioChannelFromRaw(origin);
        if (!language.isEmpty())
            s.language = language;
        SegmentRow row(s, 1.0);
        row.show();
        QCOMPARE(row.tag()->isVisible(), origin != QLatin1String("-"));
        if (origin != QLatin1String("-"))
            QCOMPARE(row.tag()->text(), origin);
        QCOMPARE(row.english()->text(), english);
        QCOMPARE(row.english()->textFormat(), Qt::PlainText);
        QCOMPARE(row.chinese()->textFormat(), Qt::PlainText);
        QVERIFY(row.english()->textInteractionFlags() & Qt::TextSelectableByMouse);
        const bool zh = language == QLatin1String("zh");
        QCOMPARE(row.english()->role(), zh ? Palette::Role::ink : Palette::Role::muted);
        QCOMPARE(row.english()->font().pixelSize(), zh ? 15 : 12);
        QCOMPARE(row.chinese()->isVisible(), !zh && chinese != QLatin1String("-"));
        if (row.chinese()->isVisible())
            QCOMPARE(row.chinese()->text(), chinese);
        QCOMPARE(row.dots() != nullptr, !zh && chinese == QLatin1String("-"));
    }

    void rowsFollowTheStore()
    {
        ListRig a;
        const Segment first = a.append(QStringLiteral("Welcome back."), std::nullopt);
        QVERIFY(!a.list().emptyPlaceholder()->isVisible());
        QCOMPARE(a.list().segmentRows().size(), 1);
        SegmentRow *row = a.list().segmentRows().first();
        QVERIFY(row->dots() && row->dots()->isVisible());
        // The translation arrives: the dots give way, the row stays the same
        // widget.
        a.store().setChinese(QStringLiteral("欢迎回来。"), first.id);
        QCOMPARE(a.list().segmentRows().first(), row);
        QVERIFY(!row->dots());
        QCOMPARE(row->chinese()->text(), QStringLiteral("欢迎回来。"));

        // Partial rows after the final ones, microphone first, with their drafts.
        a.store().setVolatile(AudioChannel::system, QStringLiteral("and now"));
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("I see"));
        a.store().setVolatileDraft(AudioChannel::system, QStringLiteral("现在"));
        ListRig::settle();
        const QList<VolatileRow *> partial = a.list().volatileRows();
        QCOMPARE(partial.size(), 2);
        QCOMPARE(partial[0]->tag()->text(), QStringLiteral("我"));
        QCOMPARE(partial[0]->text()->text(), QStringLiteral("I see"));
        QVERIFY(!partial[0]->draft()->isVisible());
        QCOMPARE(partial[1]->tag()->text(), QStringLiteral("电脑"));
        QCOMPARE(partial[1]->draft()->text(), QStringLiteral("≈ 现在"));
        QVERIFY(partial[1]->y() > row->y());

        // Finished: the partial row goes, a final row comes.
        a.store().removeVolatile(AudioChannel::system);
        a.store().removeVolatileDraft(AudioChannel::system);
        a.append(QStringLiteral("And now."));
        QCOMPARE(a.list().volatileRows().size(), 1);
        QCOMPARE(a.list().segmentRows().size(), 2);
        QVERIFY(a.list().volatileRows()[0]->y() > a.list().segmentRows()[1]->y());

        // A new conversation empties the store: the rows go, the placeholder
        // returns.
        a.store().clear();
        QVERIFY(a.list().segmentRows().isEmpty());
        QVERIFY(a.list().volatileRows().isEmpty());
        QVERIFY(a.list().emptyPlaceholder()->isVisible());
    }

    void followsTheNewestLine()
    {
        ListRig a;
        a.fill(40);
        QVERIFY(a.bar().maximum() > 0);
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        QVERIFY(!a.list().jumpButton()->isVisible());

        // Scrolled up: following stops and the capsule shows; new lines move
        // nothing.
        a.bar().setValue(0);
        QVERIFY(!a.content().autoFollow());
        QVERIFY(a.list().jumpButton()->isVisible());
        QCOMPARE(a.list().jumpButton()->text(), QStringLiteral("回到最新"));
        a.fill(3);
        QCOMPARE(a.bar().value(), 0);
        QVERIFY(a.list().jumpButton()->isVisible());

        // The capsule brings it back.
        QTest::mouseClick(a.list().jumpButton(), Qt::LeftButton);
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        QVERIFY(!a.list().jumpButton()->isVisible());

        // Scrolling back near the end by hand resumes following without a click.
        a.bar().setValue(a.bar().maximum() - 100);
        QVERIFY(!a.content().autoFollow());
        a.bar().setValue(a.bar().maximum() - 43);
        QVERIFY(a.content().autoFollow());
        QVERIFY(!a.list().jumpButton()->isVisible());

        // A line far taller than the view still ends at the bottom.
        a.append(QStringLiteral("A very long sentence that goes on. ").repeated(80));
        QCOMPARE(a.bar().value(), a.bar().maximum());
        QVERIFY(a.content().autoFollow());
        SegmentRow *tall = a.list().segmentRows().last();
        const QWidget *viewport = a.list().scrollArea()->viewport();
        QVERIFY(tall->mapTo(viewport, QPoint(0, tall->height())).y() <= viewport->height());
    }

    void fontScaleAppliesAtOnce()
    {
        ListRig a;
        const Segment s = a.append(QStringLiteral("Scale me."));
        a.store().setVolatile(AudioChannel::mic, QStringLiteral("partial"));
        a.store().setVolatileDraft(AudioChannel::mic, QStringLiteral("部分"));
        SegmentRow *row = a.list().segmentRows().first();
        VolatileRow *partial = a.list().volatileRows().first();
        QCOMPARE(row->english()->font().pixelSize(), 12);
        QCOMPARE(row->chinese()->font().pixelSize(), 15);

        a.rig.settings.setMainFontScale(1.5);
        // Text styles follow (callout 12 and title3 15 at the largest step); fixed
        // sizes do not.
        QCOMPARE(row->english()->font().pixelSize(), 17);
        QCOMPARE(row->chinese()->font().pixelSize(), 22);
        QCOMPARE(partial->text()->font().pixelSize(), 17);
        QCOMPARE(partial->draft()->font().pixelSize(), 16);
        QCOMPARE(partial->tag()->font().pixelSize(), 10);
        QCOMPARE(a.list().jumpButton()->look().font.pixelSize(), 12);
        // Rows made afterwards take the scale too.
        a.append(QStringLiteral("Later."));
        QCOMPARE(a.list().segmentRows().last()->english()->font().pixelSize(), 17);
        Q_UNUSED(s);
    }
};

QTEST_MAIN(TestTranscriptList)
#include "tst_TranscriptList.moc"
