// The history views in the gallery: the conversation list (empty, listed,
// select mode), the detail's three tabs and the history sheet, light and dark,
// as PNG files in <build>/gallery.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "UI/AppFakes.h"
#include "UI/GalleryShots.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/HistoryView.h"
#include "UI/History/HomeCardList.h"
#include "UI/History/HomeListRow.h"
#include "UI/History/HomeView.h"
#include "UI/History/SummaryTab.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"

#include <QAbstractButton>
#include <QImage>
#include <QtTest>

using namespace fakes;
using namespace historyFixtures;

namespace {

// Adds to the three fixtures a meeting with a title too long for one line, lines from both the
// system and the mic channel, named speakers, a Chinese line, a line without a translation and one
// audio file, so the shots show each kind of row.
QList<SessionRecord> galleryConversations()
{
    QList<SessionRecord> records = threeConversations();
    SessionRecord meeting =
        conversation(QStringLiteral("产品评审：Q3 路线图和发布节奏（很长的标题会在一行里截断）"), 200, {}, 47 * 60);
    Segment a = line(QStringLiteral("Let's start with the roadmap for the third quarter."),
                     QStringLiteral("我们先从第三季度的路线图开始。"));
    a.origin = AudioChannel::system;
    a.speaker = QStringLiteral("说话人 1");
    Segment b = line(QStringLiteral("The release cadence should stay at two weeks."),
                     QStringLiteral("发布节奏应该保持两周一次。"), 4);
    b.origin = AudioChannel::mic;
    Segment c = line(QStringLiteral("这个我们下周再确认一下。"), std::nullopt, 9);
    c.origin = AudioChannel::system;
    c.speaker = QStringLiteral("说话人 2");
    c.language = QStringLiteral("zh");
    Segment d = line(QStringLiteral("Sounds good, I will write it down."), std::nullopt, 12);
    meeting.segments = {a, b, c, d};
    meeting.audioFiles = QMap<QString, QString>{{QStringLiteral("电脑"), QStringLiteral("x-电脑.m4a")}};
    records.append(meeting);
    return records;
}

// Saves the records into the store, then opens the main window and lets pending events run, so the
// first shot shows the list already filled.
struct GalleryRig : AppRig {
    // The tests set its answer to choose the availability that the summary tab reports.
    FakeModelProbe probe;

    explicit GalleryRig(const QList<SessionRecord> &records)
    {
        for (const SessionRecord &record : records)
            controller().history()->save(record);
        rig.settings.setOnboardingVersion(2);
        // The home view asks this fake probe instead of a real model server.
        home().setModelProbe(&probe);
        app->openMainWindow();
        QCoreApplication::processEvents();
    }
    MainWindow &window() { return app->mainWindow(); }
    HomeView &home() { return *qobject_cast<HomeView *>(app->mainWindow().content().homeView()); }
};

// Each path returned for a shot must load as an image of exactly the given size; a file that does
// not load fails with its path in the message.
void verify(const QStringList &paths, QSize size)
{
    for (const QString &path : paths) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
    }
}

} // namespace

class TestHistoryGallery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sets the variable to an empty value before any window is built.
        qputenv("VORNALIS_APPEARANCE", "");
        gallery::fixTime();
    }

    void conversationList()
    {
        const QSize size(520, 640);
        {
            // The inner scope destroys the empty rig before the listed one is built, so only one
            // app exists at a time.
            GalleryRig a(QList<SessionRecord>{});
            verify(gallery::shootBoth(a.window(), QStringLiteral("home-empty")), size);
        }
        GalleryRig a(galleryConversations());
        verify(gallery::shootBoth(a.window(), QStringLiteral("home-list")), size);
        a.home().findChild<QAbstractButton *>(QStringLiteral("selectButton"))->click();
        // In select mode a tap checks row 1 instead of opening it.
        a.home().tap(a.controller().history()->records().at(1).id);
        verify(gallery::shootBoth(a.window(), QStringLiteral("home-select")), size);
        // The keyboard on a card and on the chosen source: the style's focus frames.
        a.home().findChild<QAbstractButton *>(QStringLiteral("doneButton"))->click();
        // Without this attribute the focus frames would not be drawn for the focus set by code.
        a.window().setAttribute(Qt::WA_KeyboardFocusChange); // as a Tab key leaves the window
        a.home().cardList()->showRow(1)->setFocus(Qt::TabFocusReason);
        verify(gallery::shootBoth(a.window(), QStringLiteral("home-keyboard")), size);
        a.window().findChild<QWidget *>(QStringLiteral("sourcePill.both"))->setFocus(Qt::TabFocusReason);
        verify(gallery::shootBoth(a.window(), QStringLiteral("home-keyboard-pill")), size);
    }

    void conversationDetail()
    {
        const QSize size(520, 640);
        GalleryRig a(galleryConversations());
        // The answer is set before the detail opens, so the summary tab's first check sees
        // notEnabled.
        a.probe.answer = LocalModelAvailability::notEnabled;
        a.home().tap(a.controller().history()->records().first().id);
        ConversationDetail *detail = a.home().detail();
        QVERIFY(detail);
        verify(gallery::shootBoth(a.window(), QStringLiteral("detail-readback")), size);
        // The keyboard on the chosen tab.
        a.window().setAttribute(Qt::WA_KeyboardFocusChange); // as a Tab key leaves the window
        detail->findChild<QWidget *>(QStringLiteral("tab-回看"))->setFocus(Qt::TabFocusReason);
        verify(gallery::shootBoth(a.window(), QStringLiteral("detail-keyboard")), size);
        // Moving focus off the tab keeps the keyboard frame out of the review and summary shots.
        a.window().findChild<QWidget *>(QStringLiteral("contentView"))->setFocus();
        detail->setTab(ConversationDetail::Tab::review);
        verify(gallery::shootBoth(a.window(), QStringLiteral("detail-review")), size);
        detail->setTab(ConversationDetail::Tab::summary);
        // The availability arrives after the tab is shown, so the test waits until it has a value
        // before taking the shot.
        QTRY_VERIFY(detail->summaryTab()->availability().has_value());
        verify(gallery::shootBoth(a.window(), QStringLiteral("detail-summary-not-enabled")), size);
        a.probe.answer = LocalModelAvailability::available;
        // recheck asks the probe again, now with the available answer, and the next step waits for
        // the new value.
        detail->summaryTab()->recheck();
        QTRY_COMPARE(*detail->summaryTab()->availability(), LocalModelAvailability::available);
        verify(gallery::shootBoth(a.window(), QStringLiteral("detail-summary-available")), size);
    }

    void historySheet()
    {
        {
            GalleryRig a(galleryConversations());
            a.controller().setShowHistory(true);
            QCoreApplication::processEvents();
            auto *sheet = qobject_cast<HistoryView *>(a.window().sheet());
            QVERIFY(sheet);
            sheet->select(a.controller().history()->records().first().id);
            // Only the sheet is shot, at its own 780 by 540 size rather than the window's.
            verify(gallery::shootBoth(*sheet, QStringLiteral("history-sheet")), QSize(780, 540));
        }
        GalleryRig a(QList<SessionRecord>{});
        a.controller().setShowHistory(true);
        QCoreApplication::processEvents();
        auto *sheet = qobject_cast<HistoryView *>(a.window().sheet());
        QVERIFY(sheet);
        // An empty store gives the sheet's empty state.
        verify(gallery::shootBoth(*sheet, QStringLiteral("history-sheet-empty")), QSize(780, 540));
    }
};

QTEST_MAIN(TestHistoryGallery)
#include "tst_HistoryGallery.moc"
