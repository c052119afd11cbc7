/*
 * Builds the toolbar's children once and keeps them in step with the SessionController. Each
 * controller signal drives one of four update methods, which read the controller afresh and
 * reconfigure the children. The constructor calls all four at its end, so the first paint matches
 * the current session. Clicks call the controller and the looks follow from its signals; the
 * overlay button also refreshes itself right away. While a session is not idle, the source pills
 * are disabled and dimmed and the scene button is disabled.
 */
#include "UI/Main/MainToolbar.h"

#include "App/SessionController.h"
#include "Model/ScenePreset.h"
#include "UI/Main/StatusText.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/ElidedLabel.h"
#include "UI/Widgets/FocusFrame.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/Painters.h"
#include "UI/Widgets/Spinner.h"
#include "UI/Widgets/ThinBar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

// The pills' group: `hairline` at 0.5 in a capsule, the whole group at 0.5 while not idle.
class PillGroup : public QWidget {
public:
    using QWidget::QWidget;
    // Set by updateState to 1 or 0.5 and read by paintEvent; a change shows only after update().
    qreal opacity = 1.0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity);
        QColor fill = Palette::color(Palette::Role::hairline);
        fill.setAlphaF(0.5);
        Painters::capsule(painter, rect(), fill);
    }
};

// "结束": a plain text button in `muted`.
class EndButton : public QPushButton {
public:
    explicit EndButton(QWidget *parent) : QPushButton(QStringLiteral("结束"), parent)
    {
        setFlat(true);
        setFont(Typography::font(13));
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it, a click does not take the focus, as the other buttons of the toolbar.
        setFocusPolicy(Qt::TabFocus);
        setAutoDefault(false);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The size is the text width plus 8 and the line height plus 4, to suit the fixed size
        // policy.
        return {fontMetrics().horizontalAdvance(text()) + 8, fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Dimmed to 0.6 while pressed.
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        painter.setPen(Palette::color(Palette::Role::muted));
        painter.drawText(rect(), Qt::AlignCenter, text());
        // Restored so the focus frame draws at full strength whatever the press state.
        painter.setOpacity(1.0);
        FocusFrame::paint(painter, this, rect());
    }
};

} // namespace

MainToolbar::MainToolbar(SessionController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("toolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(10);

    // Source pills.
    auto *group = new PillGroup(this);
    group->setObjectName(QStringLiteral("sourcePills"));
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pillGroup = group;
    auto *pills = new QHBoxLayout(group);
    pills->setContentsMargins(3, 3, 3, 3);
    pills->setSpacing(4);
    // The order here is the left-to-right order of the pills.
    for (AudioSource source : {AudioSource::microphone, AudioSource::system, AudioSource::both}) {
        auto *pill = new CapsuleButton(title(source), icon(source), CapsuleButton::pillLook(false), group);
        pill->setObjectName(QStringLiteral("sourcePill.") + rawValue(source));
        // One of three: a screen reader hears which is chosen, the arrows move between them.
        pill->setCheckable(true);
        pill->setAutoExclusive(true);
        // The click only asks the controller; the selected look arrives through sourceChanged and
        // updateSource.
        connect(pill, &CapsuleButton::clicked, this, [this, source] { m_controller.setSource(source); });
        pills->addWidget(pill);
        // m_pills is keyed by source, and QMap walks it in key order, not insertion order.
        m_pills.insert(source, pill);
    }
    layout->addWidget(group);

    // Main button, spinner and end button.
    m_mainButton = new CapsuleButton(QString(), QString(), CapsuleButton::capsuleLook(true), this);
    m_mainButton->setObjectName(QStringLiteral("mainButton"));
    connect(m_mainButton, &CapsuleButton::clicked, this, [this] {
        // The action depends on the state at click time. Preparing does nothing, and the button is
        // hidden then anyway.
        switch (m_controller.state()) {
        case SessionState::idle: m_controller.startTapped(); break;
        case SessionState::listening: m_controller.pause(); break;
        case SessionState::paused: m_controller.resume(); break;
        case SessionState::preparing: break;
        }
    });
    m_spinner = new Spinner(this, 16);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_endButton = new EndButton(this);
    m_endButton->setObjectName(QStringLiteral("endButton"));
    m_endButton->setToolTip(QStringLiteral("结束并存进历史 (Ctrl+.)"));
    m_endButton->setAccessibleName(QStringLiteral("结束"));
    m_endButton->setAccessibleDescription(m_endButton->toolTip());
    m_endButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+.")));
    // Ends the session through the controller; the button's hiding follows when stateChanged
    // reaches updateState.
    connect(m_endButton, &QPushButton::clicked, this, [this] { m_controller.stopTapped(); });
    layout->addWidget(m_mainButton);
    layout->addWidget(m_spinner);
    layout->addWidget(m_endButton);

    // Progress or status.
    m_progress = new ThinBar(this, 80);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_status = new ElidedLabel(Typography::font(Typography::Style::caption), Palette::Role::muted, this);
    m_status->setObjectName(QStringLiteral("statusItem"));
    // One line that takes the free room before the flexible space does, cut at its end; the
    // whole text is its tool tip then.
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_progress);
    // A stretch factor of 1 against the spacer's 0 gives the status text the free room first.
    layout->addWidget(m_status, 1);
    // The flexible space; it takes the room the status text leaves while that is hidden.
    layout->addStretch(0);

    // Scene menu.
    m_sceneButton =
        new IconButton(QStringLiteral("square.grid.2x2"), QStringLiteral("场景：一键配好听什么、怎么显示"), this);
    m_sceneButton->setObjectName(QStringLiteral("sceneMenu"));
    // Parented to the button, so it lives as long as the button does.
    m_sceneMenu = new QMenu(m_sceneButton);
    for (ScenePreset preset : allScenePresets) {
        QAction *action = m_sceneMenu->addAction(title(preset));
        connect(action, &QAction::triggered, this, [this, preset] { m_controller.apply(preset); });
    }
    // The symbols in the menu's text colour of the moment.
    auto tint = [this] {
        const QColor ink = m_sceneMenu->palette().color(QPalette::WindowText);
        // Action i matches preset i because the menu holds only the actions added in the loop
        // above, in allScenePresets order.
        for (int i = 0; i < int(allScenePresets.size()); ++i)
            m_sceneMenu->actions().at(i)->setIcon(QIcon(Icons::pixmap(icon(allScenePresets[i]), ink, 16, 2.0)));
    };
    tint();
    // Re-tinted on every opening, so the icons follow any palette change made since the last one.
    connect(m_sceneMenu, &QMenu::aboutToShow, this, tint);
    m_sceneButton->setMenu(m_sceneMenu);
    // The menu and the tool icons are their symbols alone, the stack's 10 apart, so that
    // "准备就绪" stands whole at the window's default width.
    m_sceneButton->fitToSymbol();
    layout->addWidget(m_sceneButton);

    // Tool icons.
    m_overlayButton = new IconButton(QString(), QString(), this);
    m_overlayButton->setObjectName(QStringLiteral("overlayButton"));
    // A toggle: checked while the strip shows.
    m_overlayButton->setCheckable(true);
    // Flips the controller's value rather than reading the button's own checked state, then
    // resyncs the button at once.
    connect(m_overlayButton, &IconButton::clicked, this, [this] {
        m_controller.setOverlayVisible(!m_controller.overlayVisible());
        updateOverlay();
    });
    auto *history =
        new IconButton(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("翻过的每一页 (Ctrl+Y)"), this);
    history->setObjectName(QStringLiteral("historyButton"));
    history->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    connect(history, &IconButton::clicked, this, [this] { m_controller.setShowHistory(true); });
    auto *glossary =
        new IconButton(QStringLiteral("character.book.closed"), QStringLiteral("词库：钉住人名和术语的译法"), this);
    glossary->setObjectName(QStringLiteral("glossaryButton"));
    connect(glossary, &IconButton::clicked, this, [this] { m_controller.setShowGlossary(true); });
    auto *vocab = new IconButton(QStringLiteral("graduationcap"), QStringLiteral("生词本 (Ctrl+J)"), this);
    vocab->setObjectName(QStringLiteral("vocabButton"));
    vocab->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    connect(vocab, &IconButton::clicked, this, [this] { m_controller.setShowVocab(true); });
    // The overlay button joins the loop, so all four tools are fitted and added in this order.
    for (IconButton *tool : {m_overlayButton, history, glossary, vocab}) {
        tool->fitToSymbol();
        layout->addWidget(tool);
    }

    connect(&controller, &SessionController::stateChanged, this, &MainToolbar::updateState);
    connect(&controller, &SessionController::sourceChanged, this, &MainToolbar::updateSource);
    // The status depends on the state, the message and the download progress, so any of the three
    // rebuilds it.
    for (auto signal : {&SessionController::stateChanged, &SessionController::statusMessageChanged,
                        &SessionController::modelDownloadProgressChanged})
        connect(&controller, signal, this, &MainToolbar::updateStatus);
    connect(&controller, &SessionController::overlayVisibleChanged, this, &MainToolbar::updateOverlay);
    // Initial sync: without these calls, the children would keep their construction defaults until
    // the first signal.
    updateState();
    updateSource();
    updateStatus();
    updateOverlay();
}

QWidget *MainToolbar::spinner() const
{
    return m_spinner;
}

void MainToolbar::updateState()
{
    const SessionState state = m_controller.state();
    const bool idle = state == SessionState::idle;
    // The source can be changed only while idle.
    for (CapsuleButton *pill : std::as_const(m_pills))
        pill->setEnabled(idle);
    // m_pillGroup only ever holds the PillGroup made in the constructor, so the cast matches.
    auto *group = static_cast<PillGroup *>(m_pillGroup);
    group->opacity = idle ? 1.0 : 0.5;
    // The pills get the same factor, so their contents dim with the backdrop.
    for (CapsuleButton *pill : std::as_const(m_pills))
        pill->setContentOpacity(group->opacity);
    group->update();
    // The scene menu is reachable only while idle.
    m_sceneButton->setEnabled(idle);

    // Preparing swaps the main button for the spinner; 结束 shows only while listening or paused.
    m_spinner->setVisible(state == SessionState::preparing);
    m_mainButton->setVisible(state != SessionState::preparing);
    m_endButton->setVisible(state == SessionState::listening || state == SessionState::paused);
    struct Main {
        const char16_t *title;
        const char *symbol;
        bool filled;
        Qt::Key key;
    };
    // Stays empty for preparing, which leaves the hidden button's previous text, symbol and look
    // in place.
    std::optional<Main> main;
    switch (state) {
    // Return starts a session; Space toggles between pause and resume.
    case SessionState::idle: main = Main{u"新对话", "mic.fill", true, Qt::Key_Return}; break;
    case SessionState::listening: main = Main{u"暂停", "pause.fill", false, Qt::Key_Space}; break;
    case SessionState::paused: main = Main{u"继续", "play.fill", true, Qt::Key_Space}; break;
    case SessionState::preparing: break;
    }
    if (main) {
        m_mainButton->setText(QString::fromUtf16(main->title));
        m_mainButton->setSymbol(QString::fromLatin1(main->symbol));
        m_mainButton->setLook(CapsuleButton::capsuleLook(main->filled));
    }
    // Cleared while preparing, so neither key fires the hidden button.
    m_mainButton->setShortcut(main ? QKeySequence(main->key) : QKeySequence());
    // Screen readers hear the title of the current action.
    m_mainButton->setAccessibleName(m_mainButton->text());
}

void MainToolbar::updateSource()
{
    for (auto it = m_pills.constBegin(); it != m_pills.constEnd(); ++it) {
        const bool selected = it.key() == m_controller.source();
        // Each pill's look follows whether it is the controller's current source.
        it.value()->setLook(CapsuleButton::pillLook(selected), 0.18);
        if (selected)
            it.value()->setChecked(true); // the others follow: the three exclude each other
        // Tab enters the three at the chosen one; the arrows reach the others.
        it.value()->setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    }
}

void MainToolbar::updateStatus()
{
    // StatusText decides both parts; progress has a value only when the bar should show.
    const StatusText::ToolbarStatus status = StatusText::toolbarStatus(
        m_controller.state(), m_controller.modelDownloadProgress(), m_controller.statusMessage());
    m_progress->setVisible(status.progress.has_value());
    // The value is set only when present, so a hidden bar keeps its last value.
    if (status.progress)
        m_progress->setValue(*status.progress);
    m_status->setText(status.text);
    m_status->setVisible(!status.text.isEmpty());
}

void MainToolbar::updateOverlay()
{
    const bool visible = m_controller.overlayVisible();
    // The symbol is filled while the strip shows and outlined otherwise; the help text switches
    // with it.
    m_overlayButton->setSymbol(visible ? QStringLiteral("rectangle.bottomthird.inset.filled")
                                       : QStringLiteral("rectangle.bottomthird.inset"));
    m_overlayButton->setHelp(visible ? QStringLiteral("收起悬浮字幕条") : QStringLiteral("悬浮字幕条（看视频用）"));
    // The checked state tracks the controller, which also corrects the toggle that the click made
    // on its own.
    m_overlayButton->setChecked(visible);
}

void MainToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An opaque canvas fill, then the bottom hairline drawn on top of it.
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
    Painters::hairlineBottom(painter, rect());
}
