#pragma once

#include "UI/Overlay/OverlayContent.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

class OverlayButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QPropertyAnimation;
class SessionController;
class Settings;
class StripLabel;

// The floating subtitle strip's content: on a dark rounded strip the line
// before the newest one, the newest line in large Chinese with its English, the
// live partial text or its draft, or a hint for the state while nothing has
// been heard. Hovering shows round buttons to pause, resume or end, to bring
// the main window forward and to close the strip. Every text size follows the
// setting "overlayFontScale". Dragging the strip moves its window.
//
// The strip keeps its size whatever it shows: where the lines need more room
// than it has, the line before and the newest line's English make way for the
// newest Chinese, which shrinks onto its two lines and cuts its end last.
class OverlayView : public QWidget {
    Q_OBJECT

public:
    OverlayView(SessionController &controller, Settings &settings, QWidget *parent = nullptr);

    bool hovering() const { return m_hovering; }
    // The controls fade in or out over 0.15 s.
    void setHovering(bool value);
    // The dark rounded strip inside a view of this size.
    static QPainterPath stripPath(QSize size);
    // The same as a region of whole pixels.
    static QRegion stripShape(QSize size);
    double fontScale() const { return m_fontScale; }
    const OverlayContent::Lines &lines() const { return m_lines; }

    StripLabel *previousLine() const { return m_previous; }
    StripLabel *latestChinese() const { return m_latestChinese; }
    StripLabel *latestEnglish() const { return m_latestEnglish; }
    StripLabel *liveLine() const { return m_live; }
    StripLabel *stateHint() const { return m_hint; }
    QWidget *hoverControls() const { return m_controls; }
    // The shown hover button with this symbol, or none.
    OverlayButton *button(const QString &symbol) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    void showLines();
    void applyFonts();
    void rebuildButtons();
    void placeControls();
    void pressed(const QString &symbol);
    // Places the shown texts in the column, centred, leaving out what has no room.
    void placeLines();

    SessionController &m_controller;
    Settings &m_settings;
    bool m_hovering = false;
    double m_fontScale = 1.0;
    OverlayContent::Lines m_lines;
    StripLabel *m_previous;
    StripLabel *m_latestChinese;
    StripLabel *m_latestEnglish;
    StripLabel *m_live;
    StripLabel *m_hint;
    QWidget *m_controls;
    QHBoxLayout *m_buttons;
    QGraphicsOpacityEffect *m_fade;
    QPropertyAnimation *m_fadeAnimation;
};
