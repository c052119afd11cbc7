/*
 * When another copy holds the data folder lock, untilHeld shows a modal wait window and reports
 * whether this process finally got the lock. The dialog tries the lock every kPollMs and accepts
 * as soon as the lock is no longer held elsewhere. "退出" and a termination signal both reject.
 * While the window is open, activation requests from other launches raise it; the handler is
 * cleared once exec returns.
 */
#include "UI/LaunchWaitDialog.h"

#include "Platform/Core/DataFolderLock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "Platform/Desktop/TerminationSignals.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Often enough that the launch follows a quitting copy at once, rarely enough to cost nothing.
constexpr int kPollMs = 250;

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

} // namespace

LaunchWaitDialog::LaunchWaitDialog(DataFolderLock &lock, Reason reason, QWidget *parent)
    : QDialog(parent), m_lock(lock), m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("launchWait"));
    // windowName is a UTF-8 byte literal, hence fromUtf8.
    setWindowTitle(QString::fromUtf8(windowName));
    setFixedWidth(440);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(12);
    const QFont body = Typography::font(Typography::Style::body, Typography::Design::plain);
    column->addWidget(RoleLabel::wrapped(message(reason), body, Palette::Role::ink, this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("quitButton"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(quit);
    column->addLayout(buttons);
    // Polling starts in the constructor, so a dialog built directly also ends on its own once the
    // lock frees.
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &LaunchWaitDialog::poll);
    m_poll->start();
}

QString LaunchWaitDialog::message(Reason reason)
{
    if (reason == Reason::notAnswering)
        return QStringLiteral(
            "已有一个闻澜在运行，但它没有回应。\n它退出后，这里会自动接着打开；也可以先退出，稍后再试。");
    return QStringLiteral("闻澜已经在运行（可能在另一个桌面会话里，或者正在退出），同一份数据只能由一个闻澜使用。\n"
                          "它退出后，这里会自动接着打开。");
}

void LaunchWaitDialog::poll()
{
    // Any state but heldElsewhere ends the wait as accepted, matching the test untilHeld makes
    // before showing anything.
    if (m_lock.tryHold() != DataFolderLock::State::heldElsewhere)
        accept();
}

bool LaunchWaitDialog::untilHeld(DataFolderLock &lock, Reason reason, TerminationSignals &termination)
{
    // One try before building the window means a free lock returns true with nothing shown.
    if (lock.tryHold() != DataFolderLock::State::heldElsewhere)
        return true;
    const qint64 holder = lock.holder();
    // The process number appears only when holder is positive. For example, 4312 adds "（进程 4312）";
    // 0 adds nothing.
    log(QStringLiteral("等待: 数据文件夹正被另一个闻澜%1使用，它退出后接着启动")
            .arg(holder > 0 ? QStringLiteral("（进程 %1）").arg(holder) : QString()));
    LaunchWaitDialog dialog(lock, reason);
    // A termination signal rejects the dialog, so exec returns and untilHeld returns false.
    connect(&termination, &TerminationSignals::received, &dialog, &QDialog::reject);
    // Another launch on this bus asks this one to show itself.
    ApplicationActivation::setHandler([window = QPointer<LaunchWaitDialog>(&dialog)] {
        if (!window)
            return;
        window->raise();
        window->activateWindow();
    });
    const bool held = dialog.exec() == QDialog::Accepted;
    // The handler is reset while the dialog still exists on the stack, so no later activation can
    // reach it.
    ApplicationActivation::setHandler({});
    log(held ? QStringLiteral("另一个闻澜已退出，接着启动") : QStringLiteral("等待中退出，没有启动"));
    return held;
}
