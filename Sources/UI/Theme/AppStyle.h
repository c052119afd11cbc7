#pragma once

#include <QProxyStyle>

// Qt's standard widgets in the application's shapes, over Fusion: push and tool buttons as soft
// rounded panels with a hairline edge (no platform-blue default frame), thin rounded scroll bars
// without arrows, check boxes and slider handles in the accent. Where the keyboard is, once Tab has
// moved it in the window, buttons, combo boxes, sliders and check boxes are edged in the accent. Colours come from the
// application palette (Appearance::applicationPalette), so one style serves light and dark, and
// no view styles a standard widget by itself.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};
