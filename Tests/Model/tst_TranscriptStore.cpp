/*
 * Checks TranscriptStore's per-channel volatile and draft text, its lookup of segments by id, and
 * the order of signals sent by clear. joinedLine builds each store from a table row and writes the
 * same text to both the volatile and the draft map, so both joined lines must equal one expected
 * value. The other two tests append segments and watch the change signals.
 */
#include "Model/TranscriptStore.h"

#include <QSignalSpy>
#include <QtTest>

class TestTranscriptStore : public QObject {
    Q_OBJECT

private slots:
    void joinedLine_data()
    {
        QTest::addColumn<QString>("mic");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("systemFirst");
        QTest::addColumn<QString>("expected");
        // A null QString and an empty one differ here: the lambda in joinedLine skips null text,
        // while an empty string is still written to the store, as the "empty mic" row relies on.
        const QString none; // a null text stands for no entry
        QTest::newRow("nothing") << none << none << false << "";
        QTest::newRow("system only") << none << "B" << false << "B";
        // System is set before mic in this row, yet mic still comes first, so the join follows the
        // channel, not the order of insertion.
        QTest::newRow("both, mic first whatever the order") << "A"
                                                            << "B" << true << "A  ·  B";
        // The empty mic entry is written but adds nothing, so no separator appears.
        QTest::newRow("empty mic") << ""
                                   << "B" << false << "B";
    }

    void joinedLine()
    {
        QFETCH(QString, mic);
        QFETCH(QString, system);
        QFETCH(bool, systemFirst);
        QFETCH(QString, expected);
        TranscriptStore store;
        // Writes one text to both maps so volatileLine and draftLine can be compared with the same
        // expected value.
        auto set = [&](AudioChannel channel, const QString &text) {
            if (!text.isNull()) {
                store.setVolatile(channel, text);
                store.setVolatileDraft(channel, text);
            }
        };
        if (systemFirst) {
            set(AudioChannel::system, system);
            set(AudioChannel::mic, mic);
        } else {
            set(AudioChannel::mic, mic);
            set(AudioChannel::system, system);
        }
        QCOMPARE(store.volatileLine(), expected);
        QCOMPARE(store.draftLine(), expected);
    }

    void setChineseChangesOnlyTheFirstMatch()
    {
        TranscriptStore store;
        Segment a;
        a.english = QStringLiteral("a");
        // The copy keeps the id, so both segments share a.id and only the first may change.
        Segment twin = a;
        store.appendSegment(a);
        store.appendSegment(twin);
        QSignalSpy spy(&store, &TranscriptStore::segmentsChanged);

        // An unknown id must leave every segment as it is and emit nothing.
        store.setChinese(QStringLiteral("甲"), QUuid::createUuid());
        QCOMPARE(spy.count(), 0);

        store.setChinese(QStringLiteral("甲"), a.id);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.segments()[0].chinese, QStringLiteral("甲"));
        // The twin with the same id keeps its chinese unset.
        QVERIFY(!store.segments()[1].chinese);
    }

    void clearEmptiesAllThreeInOrder()
    {
        TranscriptStore store;
        store.appendSegment(Segment{});
        store.setVolatile(AudioChannel::mic, QStringLiteral("x"));
        store.setVolatileDraft(AudioChannel::mic, QStringLiteral("甲"));
        QStringList order;
        connect(&store, &TranscriptStore::segmentsChanged, [&] { order << "segments"; });
        connect(&store, &TranscriptStore::volatilesChanged, [&] { order << "volatiles"; });
        connect(&store, &TranscriptStore::volatileDraftsChanged, [&] { order << "drafts"; });
        store.clear();
        // clear must emit exactly these three signals, once each, in this order.
        QCOMPARE(order, (QStringList{"segments", "volatiles", "drafts"}));
        QVERIFY(store.segments().isEmpty() && store.volatiles().isEmpty() && store.volatileDrafts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTranscriptStore)
#include "tst_TranscriptStore.moc"
