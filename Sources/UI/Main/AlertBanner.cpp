/*
 * Draws the alert strip: an icon, a word-wrapped plain-text message, a settings button and a close
 * button. setAlert() stores the whole alert, and the settings button reads the stored settingsPane
 * when it is clicked, so the last alert passed in decides which pane opens. The close button only
 * asks the controller to clear its alert and does not hide the banner itself. Colours are set at
 * construction and again on every palette change, and paintEvent() reads the palette each time it
 * draws.
 */
#include "UI/Main/AlertBanner.h"

#include "App/SessionController.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/IconButton.h"
#include "UI/Widgets/SymbolLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

AlertBanner::AlertBanner(SessionController &controller, DesktopLinks &desktop, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_desktop(desktop)
{
    setObjectName(QStringLiteral("alertBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    // Only a picture, but a screen reader lists it: it says what the banner is.
    m_icon = new SymbolLabel(QStringLiteral("exclamationmark.bubble.fill"), Palette::Role::accent, 15,
                             QStringLiteral("提醒"), this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    // As plain text, any markup characters in a message show as typed.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(Typography::font(Typography::Style::callout));
    m_settings = new QPushButton(QStringLiteral("打开系统设置"), this);
    m_settings->setObjectName(QStringLiteral("alertSettingsButton"));
    m_settings->setFont(Typography::font(11, Typography::Design::plain));
    // Tab reaches it, a click does not take the focus: Return and Space stay the window's after a click.
    m_settings->setFocusPolicy(Qt::TabFocus);
    // Not auto-default, so inside a dialog a focused button does not become the one Return
    // presses.
    m_settings->setAutoDefault(false);
    connect(m_settings, &QPushButton::clicked, this, [this] {
        // This reads the alert stored at click time, and with no pane the click does nothing (the
        // button is hidden then anyway).
        if (m_alert.settingsPane)
            m_desktop.openSystemSettings(*m_alert.settingsPane);
    });
    m_close = new IconButton(QStringLiteral("xmark"), QStringLiteral("关闭"), this, 12);
    m_close->setObjectName(QStringLiteral("alertCloseButton"));
    // The banner stays on screen until whatever watches the controller's alert hides it.
    connect(m_close, &IconButton::clicked, this, [this] { m_controller.setAlert(std::nullopt); });
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_settings, 0, Qt::AlignVCenter);
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    applyColours();
}

void AlertBanner::setAlert(const AppAlert &alert)
{
    m_alert = alert;
    m_message->setText(alert.message);
    m_settings->setVisible(alert.settingsPane.has_value());
    // The translation pane is the usage guide's translation section here.
    m_settings->setText(alert.settingsPane == SettingsPane::translationLanguages ? QStringLiteral("查看使用指南")
                                                                                 : QStringLiteral("打开系统设置"));
    update();
}

QString AlertBanner::message() const
{
    return m_message->text();
}

void AlertBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor background = Palette::color(Palette::Role::accentSoft);
    // Canvas first, then accentSoft at 0.6 alpha over it, so the tint looks the same whatever lies
    // behind the widget.
    painter.fillRect(rect(), Palette::color(Palette::Role::canvas));
    background.setAlphaF(0.6);
    painter.fillRect(rect(), background);
}

void AlertBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Palette colours are copied into the labels, so they must be set again when the system or
    // application palette changes (such as a light/dark switch).
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
}

void AlertBanner::applyColours()
{
    // The message in `ink`, the settings button's text in `accent`.
    QPalette text = m_message->palette();
    text.setColor(QPalette::WindowText, Palette::color(Palette::Role::ink));
    m_message->setPalette(text);
    QPalette button = m_settings->palette();
    button.setColor(QPalette::ButtonText, Palette::color(Palette::Role::accent));
    m_settings->setPalette(button);
}
