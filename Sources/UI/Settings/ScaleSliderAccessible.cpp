/*
 * Gives screen readers a slider interface that speaks in scales rather than positions. Each value
 * query converts the slider's position through SettingsChoices::scale, and a value set by an
 * assistive tool goes back through ScaleSlider::setScale.
 */
#include "UI/Settings/ScaleSliderAccessible.h"

#include "UI/Settings/ScaleSlider.h"
#include "UI/Settings/SettingsChoices.h"
#include "UI/Widgets/AccessibleFactory.h"

ScaleSliderAccessible::ScaleSliderAccessible(ScaleSlider *slider) : QAccessibleWidget(slider, QAccessible::Slider)
{
}

void ScaleSliderAccessible::install()
{
    AccessibleFactory<ScaleSliderAccessible, ScaleSlider>::install();
}

ScaleSlider *ScaleSliderAccessible::slider() const
{
    return static_cast<ScaleSlider *>(widget());
}

void *ScaleSliderAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the value interface is answered here; every other interface type comes from
    // QAccessibleWidget.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ScaleSliderAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return ScaleSlider::scaleText(slider()->scale());
    return QAccessibleWidget::text(type);
}

QVariant ScaleSliderAccessible::currentValue() const
{
    return slider()->scale();
}

void ScaleSliderAccessible::setCurrentValue(const QVariant &value)
{
    // setScale rounds to the nearest tenth, so 1.24 lands on 1.2, and QSlider clamps a value
    // outside its range to the nearest limit.
    slider()->setScale(value.toDouble());
}

QVariant ScaleSliderAccessible::maximumValue() const
{
    return SettingsChoices::scale(slider()->maximum());
}

QVariant ScaleSliderAccessible::minimumValue() const
{
    return SettingsChoices::scale(slider()->minimum());
}

QVariant ScaleSliderAccessible::minimumStepSize() const
{
    return SettingsChoices::scale(slider()->singleStep());
}
