#pragma once

// A saved conversation's detail as the application shows it, opened on the review tab over a real
// vocabulary book, with what reads aloud and what replays caught for the test.

#include "HistoryFixtures.h"
#include "Model/HistoryStore.h"
#include "Model/VocabStore.h"
#include "Platform/Core/ManualClock.h"
#include "Support/TestEnvironment.h"
#include "Support/UpdateFakes.h"
#include "UI/History/ConversationDetail.h"
#include "UI/History/LineListView.h"

#include <memory>

struct ReviewRig {
    TestEnvironment environment;
    ManualClock clock;
    VocabStore vocab{clock};
    HistoryStore history;
    FakeDesktopLinks desktop;
    QStringList spoken;
    QList<double> seeks; // the times replays started from
    std::unique_ptr<ConversationDetail> detail;

    // With `recordings`, every line has its replay.
    LineListView &open(const QList<Segment> &segments, bool recordings = false)
    {
        SessionRecord record = historyFixtures::conversation(QStringLiteral("周会"), 0, segments);
        if (recordings)
            record.audioFiles = QMap<QString, QString>{{QStringLiteral("我"), QStringLiteral("x-我.m4a")}};
        detail = std::make_unique<ConversationDetail>(record, history, &vocab, true, QStringLiteral("readback"),
                                                      desktop, [] {});
        detail->setPronounce([this](const QString &text) { spoken << text; });
        detail->setPlayback({[](const QMap<QString, QString> &) {},
                             [this](double time, const std::optional<QString> &) { seeks << time; }, nullptr});
        detail->resize(560, 700);
        detail->show();
        return *detail->lines(ConversationDetail::Tab::review);
    }
    // The lines of a tab, shown.
    LineListView &lines(ConversationDetail::Tab tab)
    {
        detail->setTab(tab);
        return *detail->lines(tab);
    }
};
