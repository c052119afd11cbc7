/*
 * Builds SessionRecord values at fixed UTC times, with two second lines. The save panel fakes
 * share one state: the factory's panels record each suggested name and show count, and keep the
 * completion callback until the test calls answer. FakeModelProbe returns whatever answer holds
 * and counts its calls.
 */
#pragma once

// Saved conversations for the history views' tests, and the fakes they plug in.

#include "App/SaveDialog.h"
#include "Model/SessionRecord.h"
#include "UI/History/LocalModelProbe.h"

#include <QTimeZone>

#include <functional>
#include <memory>

namespace historyFixtures {

// Each line lasts 2 s from its start: time 3.0 ends at 5.0. A nullopt chinese gives a line without
// a translation.
inline Segment line(const QString &english, std::optional<QString> chinese, double time = 0.0)
{
    Segment segment;
    segment.english = english;
    segment.chinese = std::move(chinese);
    segment.time = time;
    segment.end = time + 2.0;
    return segment;
}

// Minutes after 2026-03-01 09:00 UTC.
inline SessionRecord conversation(const QString &title, int minutesAfter, const QList<Segment> &segments,
                                  double duration = 600)
{
    SessionRecord record;
    record.title = title;
    // The offset is in minutes: 60 gives 10:00 UTC on the same day.
    record.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(minutesAfter * 60);
    record.duration = duration;
    record.sourceLabel = QStringLiteral("同时听");
    record.segments = segments;
    return record;
}

// Three conversations, saved oldest first so that the store lists them newest
// first.
inline QList<SessionRecord> threeConversations()
{
    // They are 0, 60 and 120 minutes apart, so their order is unambiguous. The third one's only
    // line has no Chinese.
    return {
        conversation(QStringLiteral("Weekly Sync 周会"), 0,
                     {line(QStringLiteral("Let's review the Budget."), QStringLiteral("我们来看一下预算。")),
                      line(QStringLiteral("Any blockers?"), QStringLiteral("有什么阻碍吗？"), 3.0)}),
        conversation(
            QStringLiteral("Lecture: attention"), 60,
            {line(QStringLiteral("Attention is all you need."), QStringLiteral("注意力就是你所需要的一切。"))}),
        conversation(QStringLiteral("Coffee chat"), 120, {line(QStringLiteral("How was your weekend?"), std::nullopt)}),
    };
}

// A save panel that answers what the test says, when the test says.
struct FakeSavePanel final : SaveDialog {
    // Held through a shared_ptr, so it outlives any one panel the factory makes.
    struct Shared {
        QStringList proposed;
        std::function<void(std::optional<QString>)> pending;
        int shown = 0;
    };
    std::shared_ptr<Shared> state;

    explicit FakeSavePanel(std::shared_ptr<Shared> s) : state(std::move(s)) {}
    void begin(const QString &suggestedName, std::function<void(std::optional<QString>)> done) override
    {
        ++state->shown;
        state->proposed << suggestedName;
        // A second begin before answer replaces the earlier callback, and that one is then never
        // called.
        state->pending = std::move(done);
    }
};

struct FakeSavePanels {
    std::shared_ptr<FakeSavePanel::Shared> state = std::make_shared<FakeSavePanel::Shared>();

    std::function<std::unique_ptr<SaveDialog>()> factory()
    {
        // Each call makes a new panel over the same shared state.
        return [s = state] { return std::unique_ptr<SaveDialog>(new FakeSavePanel(s)); };
    }
    // The user picks `path` (or cancels with nothing).
    void answer(std::optional<QString> path)
    {
        // The callback is moved out and pending cleared before the call. So answer with nothing
        // pending does nothing, and a callback that opens another panel keeps its new pending.
        auto done = std::move(state->pending);
        state->pending = nullptr;
        if (done)
            done(std::move(path));
    }
};

struct FakeModelProbe final : LocalModelProbe {
    LocalModelAvailability answer = LocalModelAvailability::notEnabled;
    int calls = 0;

    // Counts the call and returns the current answer without suspending.
    QCoro::Task<LocalModelAvailability> check() override
    {
        ++calls;
        co_return answer;
    }
};

} // namespace historyFixtures
