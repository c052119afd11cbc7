#include "Platform/Core/LargeHeapSteps.h"
#include "Support/Sanitizer.h"

#include <QThreadPool>
#include <QtTest>

#include <malloc.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPiece = 64 << 10;
constexpr std::size_t kAllocated = 80 << 20;

// How much the heaps grow while a new thread, holding steps with `room`, allocates 80 MB in
// pieces of the size a loading recogniser mostly asks for.
std::size_t growthDuringAllocations(std::size_t room)
{
    // The last holder's steps trim the heaps from the thread pool: a trim still running would give
    // this row's room back to the system and the heap would grow after all.
    QThreadPool::globalInstance()->waitForDone();
    std::size_t growth = 0;
    // A thread of its own, so the allocations go to a heap of their own.
    std::thread worker([room, &growth] {
        const LargeHeapSteps steps(room);
        const std::size_t before = mallinfo2().arena;
        std::vector<void *> pieces;
        for (std::size_t made = 0; made < kAllocated; made += kPiece)
            pieces.push_back(std::malloc(kPiece));
        growth = mallinfo2().arena - before;
        for (void *piece : pieces)
            std::free(piece);
    });
    worker.join();
    return growth;
}

} // namespace

class TestLargeHeapSteps : public QObject {
    Q_OBJECT

private slots:
    void roomIsMadeBeforehand_data()
    {
        QTest::addColumn<qulonglong>("room");
        QTest::addColumn<bool>("grows");
        QTest::newRow("no room: the heap grows as it goes") << qulonglong{0} << true;
        QTest::newRow("room for it all: made up front") << qulonglong{96 << 20} << false;
    }

    void roomIsMadeBeforehand()
    {
#ifdef VORNALIS_ASAN
        QSKIP("the sanitizer's allocator has heaps of its own");
#endif
        QFETCH(qulonglong, room);
        QFETCH(bool, grows);
        QCOMPARE(growthDuringAllocations(room) > 0, grows);
    }
};

QTEST_GUILESS_MAIN(TestLargeHeapSteps)
#include "tst_LargeHeapSteps.moc"
