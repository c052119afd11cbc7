#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class ScaleSlider;

// A font-scale slider as a screen reader sees it: a slider whose value, limits and step are the
// scale (0.8 to 1.6 by 0.1), and whose value text is "1.2 倍". Qt's own slider interface would
// hand over the slider's whole-number positions.
class ScaleSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScaleSliderAccessible(ScaleSlider *slider);

    // Makes every ScaleSlider answer with this interface; once per process.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ScaleSlider *slider() const;
};
