// A connection to the test sound server, recording its default source.

#include "Platform/Audio/PulseSession.h"

#include "Support/PulseTestServer.h"

#include <QtTest>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The sizes of the pieces a stream delivers on the session's thread.
class PieceSizes {
public:
    void add(int frames)
    {
        std::lock_guard lock(m_mutex);
        m_sizes.push_back(frames);
    }
    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_sizes.size();
    }
    // The median of the pieces delivered since the last call.
    int takeMedian()
    {
        std::lock_guard lock(m_mutex);
        std::vector<int> sizes = std::exchange(m_sizes, {});
        if (sizes.empty())
            return 0;
        std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
        return sizes[sizes.size() / 2];
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_sizes;
};

} // namespace

class TestPulseSession : public QObject {
    Q_OBJECT

private slots:
    // Standby asks for larger pieces while the stream records, and listening for the small ones again.
    void piecesFollowTheAskedSize()
    {
        PulseTestServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(server.failure()));
        QString error;
        const std::unique_ptr<PulseSession> session = PulseSession::connect(QStringLiteral("test.pulse"), &error);
        QVERIFY2(session, qPrintable(error));
        PieceSizes pieces;
        QVERIFY2(session->record(
                     QString(), 48000, 1, 960, [&pieces](const float *, int frames) { pieces.add(frames); }, &error),
                 qPrintable(error));

        // The median of nine pieces or more, once those asked for before a change have arrived;
        // 0 when none come.
        const auto settledMedian = [&pieces] {
            QTest::qWait(300);
            pieces.takeMedian();
            return QTest::qWaitFor([&pieces] { return pieces.size() >= 9; }, 10000) ? pieces.takeMedian() : 0;
        };
        const int listening = settledMedian();
        QVERIFY2(listening > 0 && listening < 2048, qPrintable(QString::number(listening)));
        session->setFragmentFrames(4096);
        const int standby = settledMedian();
        QVERIFY2(standby >= 2048, qPrintable(QString::number(standby)));
        session->setFragmentFrames(960);
        const int back = settledMedian();
        QVERIFY2(back > 0 && back < 2048, qPrintable(QString::number(back)));

        session->close();
        session->setFragmentFrames(4096); // closed: nothing to ask
    }
};

QTEST_GUILESS_MAIN(TestPulseSession)
#include "tst_PulseSession.moc"
