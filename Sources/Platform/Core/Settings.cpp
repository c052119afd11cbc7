#include "Platform/Core/Settings.h"

#include "Platform/Core/AppIdentity.h"

Settings::Settings() : m_settings(std::make_unique<QSettings>(AppIdentity::settingsOrganization(), AppIdentity::name()))
{
}

Settings::Settings(const QString &filePath) : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QString Settings::sourceLocaleID() const
{
    return value(kSourceLocaleID, QStringLiteral("en-US")).toString();
}

void Settings::setSourceLocaleID(const QString &value)
{
    setValue(kSourceLocaleID, value);
}

bool Settings::keepRecordings() const
{
    return value(kKeepRecordings, true).toBool();
}

void Settings::setKeepRecordings(bool value)
{
    setValue(kKeepRecordings, value);
}

double Settings::mainFontScale() const
{
    return value(kMainFontScale, 1.0).toDouble();
}

void Settings::setMainFontScale(double value)
{
    setValue(kMainFontScale, value);
}

double Settings::overlayFontScale() const
{
    return value(kOverlayFontScale, 1.0).toDouble();
}

void Settings::setOverlayFontScale(double value)
{
    setValue(kOverlayFontScale, value);
}

int Settings::onboardingVersion() const
{
    return value(kOnboardingVersion, 0).toInt();
}

void Settings::setOnboardingVersion(int value)
{
    setValue(kOnboardingVersion, value);
}

bool Settings::automationEnabled() const
{
    return value(kAutomationEnabled, false).toBool();
}

void Settings::setAutomationEnabled(bool value)
{
    setValue(kAutomationEnabled, value);
}

QVariant Settings::value(const QString &key, const QVariant &defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    emit changed(key);
}

void Settings::remove(const QString &key)
{
    m_settings->remove(key);
    emit changed(key);
}

void Settings::sync()
{
    m_settings->sync();
}
