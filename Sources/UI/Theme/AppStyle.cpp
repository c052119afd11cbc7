/*
 * Restyles Qt's standard widgets by proxying a Fusion base style, overriding only the elements it
 * draws itself and handing every other one back to Fusion. Colours are read from the option's
 * palette at each paint through a few role helpers, so the same code paints light and dark.
 * panel() paints button and tool-button panels, and every keyboard-focus edge goes through
 * focusFrame(). drawComplexControl and subControlRect both call scrollSlider(), so the scroll
 * thumb is painted where clicks land on it. sizeFromContents and the tool-button drawing both use
 * menuChevronRoom for the chevron's space.
 */
#include "UI/Theme/AppStyle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// Corner radius shared by button panels, fields and the focus frame, so the frame follows the
// panel's outline.
constexpr qreal buttonRadius = 6;
// Scroll-bar thickness in pixels. After the 2.5-pixel inset on each side, a 10-pixel bar leaves a
// 5-pixel thumb.
constexpr int scrollBarExtent = 10;
// Width reserved for a menu button's chevron. It is added in sizeFromContents and taken from the
// label's rectangle when drawing, so both places must use the same value.
constexpr int menuChevronRoom = 10;

// Scales the colour's existing alpha instead of replacing it: an opaque colour at 0.5 ends at 0.5,
// while one already at 0.5 scaled by 0.8 ends at 0.4.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

// The palette's roles as the application fills them (Appearance::applicationPalette).
QColor surface(const QPalette &palette)
{
    return palette.color(QPalette::Button);
}
QColor hairline(const QPalette &palette)
{
    return palette.color(QPalette::Midlight);
}
QColor muted(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}
QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Link);
}

// Once Tab has moved the keyboard in the control's window (QStyleOption::initFrom carries the
// window's Qt::WA_KeyboardFocusChange), as FocusFrame has it for the controls that paint themselves.
bool keyboardFocused(const QStyleOption *option)
{
    // A mouse click gives focus without the keyboard flag, so clicked controls get no frame.
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// Where the keyboard is, edged in the accent as a field being typed in; Fusion's own frame is all
// but invisible in the application's colours, in the dark above all.
void focusFrame(QPainter *painter, const QRectF &rect, const QPalette &palette)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(accent(palette), 1.5));
    painter->setBrush(Qt::NoBrush);
    // Inset by half the 1.5 pen width, so the whole stroke stays inside rect instead of being
    // clipped at its edge.
    painter->drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), buttonRadius, buttonRadius);
    painter->restore();
}

// A push button's, a raised tool button's or a combo box's panel, framed while the keyboard is on it.
void panel(QPainter *painter, const QRectF &rect, const QStyleOption *option, bool raised)
{
    const QPalette &palette = option->palette;
    const bool enabled = option->state & QStyle::State_Enabled;
    // Checked toggles (State_On) draw the same as pressed ones.
    const bool down = option->state & (QStyle::State_Sunken | QStyle::State_On);
    // Hover needs the control to be enabled, so a disabled button never lights up under the
    // pointer.
    const bool hover = enabled && (option->state & QStyle::State_MouseOver);
    // The resting fill is the surface for a raised panel and nothing for a flat one. Pressed takes
    // precedence over hover, and hover over rest.
    QColor fill = raised ? surface(palette) : Qt::transparent;
    if (down)
        fill = hairline(palette);
    else if (hover)
        fill = palette.color(QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A flat panel at rest has neither fill nor edge, so it stays invisible until pointed at or
    // pressed.
    painter->setPen(raised || down || hover ? QPen(hairline(palette), 1) : Qt::NoPen);
    painter->setBrush(fill);
    // The half-pixel inset puts the 1-pixel edge on pixel centres, which keeps it crisp with
    // antialiasing.
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius, buttonRadius);
    painter->restore();
    // Drawn after restore, on top of the panel, so the fill cannot cover the accent edge.
    if (keyboardFocused(option))
        focusFrame(painter, rect, palette);
}

// The slider of a scroll bar along the whole groove: no arrow buttons.
QRect scrollSlider(const QStyleOptionSlider *bar)
{
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect groove = bar->rect;
    const int length = horizontal ? groove.width() : groove.height();
    // This is zero when minimum equals maximum, and then the thumb fills the whole groove.
    const int range = bar->maximum - bar->minimum;
    int handle = length;
    if (range > 0)
        handle = std::max(24, int(qint64(bar->pageStep) * length / (range + bar->pageStep)));
    // Keeps the 24-pixel floor from exceeding a groove shorter than that.
    handle = std::min(handle, length);
    // Maps sliderPosition into the free span of length − handle, flipped when upsideDown. In the
    // first example above, position 150 of 300 over a 150-pixel span starts at 75.
    const int start = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                      bar->upsideDown);
    return horizontal ? QRect(groove.x() + start, groove.y(), handle, groove.height())
                      : QRect(groove.x(), groove.y() + start, groove.width(), handle);
}

} // namespace

// The Fusion instance becomes the proxy's base style, and QProxyStyle takes ownership of it.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("vornalis"));
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    // Push buttons are always drawn as raised panels.
    case PE_PanelButtonCommand: panel(painter, option->rect, option, true); return;
    case PE_PanelButtonBevel:
    case PE_PanelButtonTool: {
        // Raised tool buttons (a menu button) as push buttons; flat ones only while pointed at.
        const bool autoRaise = option->state & State_AutoRaise;
        panel(painter, option->rect, option, !autoRaise);
        return;
    }
    // The default button is marked by nothing but its place: no platform-blue frame.
    case PE_FrameDefaultButton:
    case PE_FrameLineEdit: // drawn with the field's panel
    case PE_FrameButtonTool:
    case PE_FrameButtonBevel: return;
    case PE_FrameFocusRect:
        // Drawn only after keyboard navigation; Fusion's own focus rectangle is never used.
        if (option->state & State_KeyboardFocusChange)
            focusFrame(painter, option->rect, option->palette);
        return;
    case PE_PanelLineEdit: {
        // Fields as rounded panels; the one being typed in edged in the accent.
        const QPalette &palette = option->palette;
        // Unlike a button, a field gets the accent edge whenever it has focus, whether clicked or
        // tabbed into.
        const bool focused = option->state & State_HasFocus;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(focused ? accent(palette) : hairline(palette), 1));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius, buttonRadius);
        painter->restore();
        return;
    }
    case PE_IndicatorCheckBox: {
        const QPalette &palette = option->palette;
        // A partly checked box (NoChange) is filled like a checked one and differs only in its
        // mark.
        const bool on = option->state & (State_On | State_NoChange);
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(option->state & State_Enabled ? 1.0 : 0.5);
        // A checked box is solid accent with no edge. An unchecked box is the field colour with a
        // muted edge, and a disabled box of either kind is drawn at half opacity.
        painter->setPen(on ? Qt::NoPen : QPen(muted(palette), 1));
        painter->setBrush(on ? accent(palette) : palette.color(QPalette::Base));
        painter->drawRoundedRect(box, 3.5, 3.5);
        if (on) {
            QPen pen(palette.color(QPalette::BrightText), 1.6);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            if (option->state & State_NoChange) {
                // The partial state draws a dash across the middle, 3 pixels in from each side.
                painter->drawLine(QPointF(box.left() + 3, box.center().y()),
                                  QPointF(box.right() - 3, box.center().y()));
            } else {
                QPainterPath tick;
                // The tick's three points are fractions of the box, so the tick scales with the
                // indicator's size.
                tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
                tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
                tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.30);
                painter->drawPath(tick);
            }
        }
        painter->restore();
        return;
    }
    default: break;
    }
    // Every element not returned from above is drawn by Fusion.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    // Fusion draws the bevel first, and the frame below is painted on top of it.
    QProxyStyle::drawControl(element, option, painter, widget);
    // A flat push button (上一步) has no panel at rest to carry the frame: it stands alone.
    if (element == CE_PushButtonBevel) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        // A flat button that is pressed or checked gets a panel, and panel() adds the frame
        // itself, so those states are excluded here to avoid a second frame.
        if (button && (button->features & QStyleOptionButton::Flat) && !(button->state & (State_Sunken | State_On))
            && keyboardFocused(button))
            focusFrame(painter, button->rect, button->palette);
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // With no range there is nothing to scroll, so the bar stays empty and shows no thumb.
            if (bar->maximum <= bar->minimum)
                return;
            // While the bar is hovered or dragged, the thumb's alpha factor rises from 0.5 to 0.8.
            const bool active = bar->state & (State_MouseOver | State_Sunken);
            // The groove is never painted. Only the thumb is drawn, inset 2.5 pixels and rounded
            // by half its shorter side into a pill.
            const QRectF slider = QRectF(scrollSlider(bar)).adjusted(2.5, 2.5, -2.5, -2.5);
            const qreal radius = std::min(slider.width(), slider.height()) / 2;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(muted(bar->palette), active ? 0.8 : 0.5));
            painter->drawRoundedRect(slider, radius, radius);
            painter->restore();
            return;
        }
    }
    if (control == CC_ToolButton) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            // The keyboard's frame around the whole button, flat or raised, not Fusion's inset one.
            QStyleOptionToolButton plain = *button;
            // Clearing focus on the copy stops Fusion from drawing its inset focus rectangle; the
            // full-size frame is drawn at the end instead.
            plain.state &= ~State_HasFocus;
            // Only a button whose whole face opens the menu takes this path. A split
            // MenuButtonPopup button keeps Fusion's drawing.
            if ((button->features & QStyleOptionToolButton::HasMenu)
                && !(button->features & QStyleOptionToolButton::MenuButtonPopup)) {
                // A menu behind the whole button: its chevron beside the label, not over it.
                plain.features &= ~QStyleOptionToolButton::HasMenu;
                // A flat (auto-raise) button's panel is drawn only while it is pointed at or
                // pressed; a raised button's panel is always drawn.
                if (!(plain.state & State_AutoRaise) || (plain.state & (State_MouseOver | State_Sunken)))
                    drawPrimitive(PE_PanelButtonTool, &plain, painter, widget);
                // The label loses menuChevronRoom on the right, which sizeFromContents added, so
                // the text keeps its natural width.
                plain.rect = button->rect.adjusted(0, 0, -menuChevronRoom, 0);
                drawControl(CE_ToolButtonLabel, &plain, painter, widget);
                QStyleOption arrow = *button;
                // The chevron box is menuChevronRoom wide and ends 2 pixels short of the right
                // edge. For a button whose right() is 99, it spans x 87 to 96.
                arrow.rect = QRect(button->rect.right() - menuChevronRoom - 2, button->rect.top(), menuChevronRoom,
                                   button->rect.height());
                drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
            } else {
                // Every other tool button goes to Fusion, with its focus flag cleared.
                QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            }
            // Whether the button is raised, flat or a menu button, the frame covers the whole
            // button rectangle.
            if (keyboardFocused(button))
                focusFrame(painter, button->rect, button->palette);
            return;
        }
    }
    if (control == CC_Slider) {
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // Groove and handle come from the base geometry, since subControlRect overrides only
            // scroll bars.
            const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
            const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
            const bool horizontal = slider->orientation == Qt::Horizontal;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setOpacity(slider->state & State_Enabled ? 1.0 : 0.5);
            // The track is a 3-pixel band centred across the groove.
            const QRectF track = horizontal ? QRectF(groove.left(), groove.center().y() - 1.5, groove.width(), 3)
                                            : QRectF(groove.center().x() - 1.5, groove.top(), 3, groove.height());
            painter->setPen(Qt::NoPen);
            // The part still to go in `muted` at half strength: `hairline` is made to be barely
            // seen, and on a dark `surface` the track would all but vanish.
            painter->setBrush(withAlpha(muted(slider->palette), 0.5));
            painter->drawRoundedRect(track, 1.5, 1.5);
            QRectF filled = track;
            // The accent covers the travelled part. On a horizontal slider that runs from the left
            // end to the handle's centre; on a vertical one, from the handle's centre to the
            // bottom.
            if (horizontal)
                filled.setRight(handle.center().x());
            else
                filled.setTop(handle.center().y());
            painter->setBrush(accent(slider->palette));
            painter->drawRoundedRect(filled, 1.5, 1.5);
            // The knob is two pixels smaller than the handle's shorter side and centred on it: an
            // 18 by 18 handle gives a 16-pixel knob.
            const qreal diameter = std::min(handle.width(), handle.height()) - 2;
            const QRectF knob(QPointF(handle.center()) - QPointF(diameter / 2, diameter / 2),
                              QSizeF(diameter, diameter));
            // Outlined like the track, and light in both appearances: a knob of the dark surface
            // would be a faint ring on a dark bar.
            const QColor bar = surface(slider->palette);
            painter->setPen(QPen(withAlpha(muted(slider->palette), 0.5), 1));
            // A surface below 0.5 lightness counts as dark, and the knob then takes the window
            // text colour instead.
            painter->setBrush(bar.lightnessF() < 0.5 ? slider->palette.color(QPalette::WindowText) : bar);
            painter->drawEllipse(knob);
            painter->restore();
            // The focus frame goes around the whole slider, not just the knob.
            if (keyboardFocused(slider))
                focusFrame(painter, slider->rect, slider->palette);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                               const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            const QRect slider = scrollSlider(bar);
            const bool horizontal = bar->orientation == Qt::Horizontal;
            switch (sub) {
            case SC_ScrollBarAddLine:
            // No arrow buttons: empty rectangles give them nothing to hit.
            case SC_ScrollBarSubLine: return {};
            case SC_ScrollBarGroove: return bar->rect;
            case SC_ScrollBarSlider: return slider;
            case SC_ScrollBarSubPage:
                // The sub-page runs from the groove's start to the pixel before the thumb, and the
                // add-page from the pixel after it to the end. QRect's right and bottom are
                // inclusive, hence the −1 and +1. A 200-wide bar with the thumb at x 75 has a
                // sub-page from 0 to 74.
                return horizontal ? QRect(bar->rect.topLeft(), QPoint(slider.left() - 1, bar->rect.bottom()))
                                  : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), slider.top() - 1));
            case SC_ScrollBarAddPage:
                return horizontal ? QRect(QPoint(slider.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                                  : QRect(QPoint(bar->rect.left(), slider.bottom() + 1), bar->rect.bottomRight());
            default: break;
            }
        }
    }
    // Other controls and sub-controls keep Fusion's geometry.
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Only menu-only tool buttons are widened, using the same test drawComplexControl uses to
    // place the chevron beside the label.
    if (type == CT_ToolButton) {
        const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
        if (button && (button->features & QStyleOptionToolButton::HasMenu)
            && !(button->features & QStyleOptionToolButton::MenuButtonPopup))
            result.rwidth() += menuChevronRoom;
    }
    return result;
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return scrollBarExtent;
    // The same 24-pixel floor that scrollSlider applies.
    case PM_ScrollBarSliderMin: return 24;
    // Scroll bars take their own room beside the view instead of lying over its content.
    case PM_ScrollView_ScrollBarOverlap: return 0;
    // Equal thickness and length make the handle square, which the round knob fills.
    case PM_SliderThickness:
    case PM_SliderLength: return 18;
    default: break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    // A click in the track jumps there, as people expect of a thin bar, and so does a click on a
    // slider's groove, as on a media player's.
    case SH_ScrollBar_LeftClickAbsolutePosition: return 1;
    // Left and middle clicks on a slider's groove jump the handle to the click.
    case SH_Slider_AbsoluteSetButtons: return int(Qt::LeftButton | Qt::MiddleButton);
    // No mouse button steps a slider by pages.
    case SH_Slider_PageSetButtons: return int(Qt::NoButton);
    // Scroll bars get no context menu, and dialog button boxes show their buttons without icons.
    case SH_ScrollBar_ContextMenu:
    case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
    default: break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void AppStyle::polish(QWidget *widget)
{
    // Fusion's polish runs first. The attribute below then enables hover events on buttons, combo
    // boxes and scroll bars, which the hover fills and the scroll thumb's darker shade depend on.
    QProxyStyle::polish(widget);
    // Hover states need the events.
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
        || qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}
