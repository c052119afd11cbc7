#pragma once

#include <QDialog>

class DataFolderLock;
class QTimer;
class TerminationSignals;

// A launch that cannot run yet: another copy holds the data folder (in another desktop session,
// or one that is quitting), or a copy on this bus did not answer. The window says so and waits;
// once the other copy is gone the lock is taken and the launch goes on. "退出" ends the launch.
class LaunchWaitDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr auto windowName = "闻澜已在运行";

    enum class Reason {
        // The data folder's lock is held by another process.
        dataInUse,
        // The copy that owns the name on this session bus did not answer.
        notAnswering,
    };

    LaunchWaitDialog(DataFolderLock &lock, Reason reason, QWidget *parent = nullptr);

    // True once this process holds the lock (at once when nobody holds it, without showing
    // anything); false when the user or a termination signal ended the wait.
    static bool untilHeld(DataFolderLock &lock, Reason reason, TerminationSignals &termination);

    static QString message(Reason reason);

private:
    void poll();

    DataFolderLock &m_lock;
    QTimer *m_poll;
};
