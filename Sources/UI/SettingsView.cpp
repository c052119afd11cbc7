/*
 * Builds a top-level window of four controls bound to one Settings object. Each control starts
 * from the setting's current value and writes straight back through that setting's setter as the
 * user edits it, so there is no apply step.
 */
#include "UI/SettingsView.h"

#include "Platform/Core/Settings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// All scale boxes share the range 0.5 to 3.0 in steps of 0.1. The value is set last, so it is
// clamped into that range: a stored 4.0 shows as 3.0.
QDoubleSpinBox *scaleBox(double value, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(0.5, 3.0);
    box->setSingleStep(0.1);
    box->setDecimals(1);
    box->setValue(value);
    return box;
}

} // namespace

// Qt::Window makes this a separate top-level window even when it has a parent.
SettingsView::SettingsView(Settings &settings, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("设置"));
    // The lambdas keep this raw pointer, so the Settings object must outlive the window. Using
    // this as the connection context drops the lambdas when the window is destroyed.
    Settings *s = &settings;
    auto *form = new QFormLayout(this);

    auto *locale = new QLineEdit(settings.sourceLocaleID(), this);
    locale->setObjectName(QStringLiteral("sourceLocaleID"));
    // Runs on Return or when the field loses focus. A blank entry restores the stored language
    // instead of saving an empty one, and a saved value is stored trimmed.
    connect(locale, &QLineEdit::editingFinished, this, [s, locale] {
        const QString value = locale->text().trimmed();
        if (!value.isEmpty())
            s->setSourceLocaleID(value);
        else
            locale->setText(s->sourceLocaleID());
    });
    form->addRow(QStringLiteral("识别语言"), locale);

    auto *mainScale = scaleBox(settings.mainFontScale(), this);
    mainScale->setObjectName(QStringLiteral("mainFontScale"));
    // Connected after the initial setValue, so opening the window writes nothing back, not even a
    // clamped value.
    connect(mainScale, &QDoubleSpinBox::valueChanged, this, [s](double value) { s->setMainFontScale(value); });
    form->addRow(QStringLiteral("主窗口字号"), mainScale);

    auto *overlayScale = scaleBox(settings.overlayFontScale(), this);
    overlayScale->setObjectName(QStringLiteral("overlayFontScale"));
    connect(overlayScale, &QDoubleSpinBox::valueChanged, this, [s](double value) { s->setOverlayFontScale(value); });
    form->addRow(QStringLiteral("悬浮字幕字号"), overlayScale);

    auto *keep = new QCheckBox(QStringLiteral("保留对话录音"), this);
    keep->setObjectName(QStringLiteral("keepRecordings"));
    keep->setChecked(settings.keepRecordings());
    connect(keep, &QCheckBox::toggled, this, [s](bool value) { s->setKeepRecordings(value); });
    // The label is empty because the check box carries its own text.
    form->addRow(QString(), keep);

    resize(420, 220);
}
