#include "UI/MainWindow.h"

#include "App/SessionController.h"
#include "UI/PlaceholderSheet.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString stateText(SessionState state)
{
    switch (state) {
    case SessionState::idle: return QStringLiteral("空闲");
    case SessionState::preparing: return QStringLiteral("准备中…");
    case SessionState::listening: return QStringLiteral("正在聆听");
    case SessionState::paused: return QStringLiteral("已暂停");
    }
    return {};
}

} // namespace

MainWindow::MainWindow(SessionController &controller, QWidget *parent)
    : QMainWindow(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("闻澜"));
    resize(520, 640);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    m_state = new QLabel(content);
    m_state->setObjectName(QStringLiteral("state"));
    QFont large = m_state->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    m_state->setFont(large);
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    m_primary = new QPushButton(content);
    m_primary->setObjectName(QStringLiteral("primary"));
    m_pause = new QPushButton(content);
    m_pause->setObjectName(QStringLiteral("pause"));
    buttons->addWidget(m_primary);
    buttons->addWidget(m_pause);
    buttons->addStretch(1);
    layout->addStretch(1);
    layout->addWidget(m_state, 0, Qt::AlignHCenter);
    layout->addWidget(m_status, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addStretch(2);
    setCentralWidget(content);

    SessionController *c = &controller;
    connect(m_primary, &QPushButton::clicked, this, [c] {
        if (c->state() == SessionState::idle)
            c->startTapped();
        else
            c->stopTapped();
    });
    connect(m_pause, &QPushButton::clicked, this, [c] {
        if (c->state() == SessionState::listening)
            c->pause();
        else if (c->state() == SessionState::paused)
            c->resume();
    });
    for (auto signal : {&SessionController::stateChanged, &SessionController::statusMessageChanged})
        connect(&controller, signal, this, &MainWindow::updateContent);
    connect(controller.store(), &TranscriptStore::segmentsChanged, this, &MainWindow::updateContent);
    updateContent();

    bindSheet(&SessionController::showOnboarding, &SessionController::setShowOnboarding,
              &SessionController::showOnboardingChanged, [this] {
                  const int page = std::clamp(m_controller.onboardingPage(), 0, 2);
                  return new PlaceholderSheet(QStringLiteral("新手引导"),
                                              QStringLiteral("第 %1 页（共 3 页）").arg(page + 1), this);
              });
    bindSheet(&SessionController::showHelp, &SessionController::setShowHelp, &SessionController::showHelpChanged,
              [this] { return new PlaceholderSheet(QStringLiteral("使用指南"), QStringLiteral("使用指南即将提供。"), this); });
    bindSheet(&SessionController::showPrivacy, &SessionController::setShowPrivacy,
              &SessionController::showPrivacyChanged, [this] {
                  return new PlaceholderSheet(QStringLiteral("隐私政策"),
                                              QStringLiteral("识别和翻译全部在这台电脑上完成，声音和文字不上传。"), this);
              });
    bindSheet(&SessionController::showDiagnostics, &SessionController::setShowDiagnostics,
              &SessionController::showDiagnosticsChanged,
              [this] { return new PlaceholderSheet(QStringLiteral("诊断"), QStringLiteral("诊断面板即将提供。"), this); });
}

void MainWindow::updateContent()
{
    const SessionState state = m_controller.state();
    m_state->setText(stateText(state));
    m_status->setText(QStringLiteral("%1 · %2 句").arg(m_controller.statusMessage()).arg(m_controller.store()->segments().size()));
    m_primary->setText(state == SessionState::idle ? QStringLiteral("开始聆听") : QStringLiteral("结束"));
    m_pause->setText(state == SessionState::paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    m_pause->setEnabled(state == SessionState::listening || state == SessionState::paused);
}

void MainWindow::bindSheet(bool (SessionController::*flag)() const, void (SessionController::*setFlag)(bool),
                           void (SessionController::*changed)(), std::function<QDialog *()> make)
{
    auto open = std::make_shared<QPointer<QDialog>>();
    connect(&m_controller, changed, this, [this, flag, setFlag, open, make] {
        const bool wanted = (m_controller.*flag)();
        if (wanted && !*open) {
            QDialog *dialog = make();
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // Closing the sheet in any way clears the flag that opened it.
            connect(dialog, &QDialog::finished, this, [this, setFlag, open] {
                open->clear();
                (m_controller.*setFlag)(false);
            });
            *open = dialog;
            m_sheet = dialog;
            dialog->open();
        } else if (!wanted && *open) {
            QDialog *dialog = open->data();
            open->clear();
            dialog->close();
        }
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit closeRequested();
}
