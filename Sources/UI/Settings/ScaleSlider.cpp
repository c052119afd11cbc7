/*
 * Maps the slider's integer positions to font scales in tenths through SettingsChoices, and
 * installs its accessible interface on construction.
 */
#include "UI/Settings/ScaleSlider.h"

#include "UI/Settings/ScaleSliderAccessible.h"
#include "UI/Settings/SettingsChoices.h"

ScaleSlider::ScaleSlider(const QString &name, double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    ScaleSliderAccessible::install();
    setObjectName(name);
    // The limits are rounded to tenths: 0.8 to 1.6 becomes positions 8 to 16, and both arrow and
    // page steps move one tenth.
    setRange(SettingsChoices::sliderPosition(minimum), SettingsChoices::sliderPosition(maximum));
    setSingleStep(1);
    setPageStep(1);
}

double ScaleSlider::scale() const
{
    return SettingsChoices::scale(value());
}

void ScaleSlider::setScale(double scale)
{
    setValue(SettingsChoices::sliderPosition(scale));
}

QString ScaleSlider::scaleText(double scale)
{
    return QString::number(scale, 'f', 1) + QStringLiteral(" 倍");
}
