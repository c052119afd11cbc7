/*
 * Backs Settings with QSettings, either the application's native store or an INI file, and narrows
 * that file to its owner before use. Each typed getter reads its key through value() with its
 * default, and each setter goes through setValue(), which writes and then emits changed, as
 * remove() does. sync() flushes pending writes to disk.
 */
#include "Platform/Core/Settings.h"

#include "Platform/Core/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The settings file is the user's own, as every other file of the application: made owner-only
// before QSettings first writes it (its atomic save keeps the mode of the file it replaces), and
// an older one made readable by others is narrowed.
void keepOwnerOnly(const QString &path)
{
    // 0600.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.exists()) {
        // NewOnly refuses a file that appeared since the check; the empty file it makes carries
        // 0600 for the saves that follow.
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
        return;
    }
    // Any bit beyond owner read and write counts: 0644 has group and other read, so it becomes
    // 0600, while 0600 itself is left alone.
    if ((file.permissions() & ~(ownerOnly | QFile::ReadUser | QFile::WriteUser)) != 0)
        file.setPermissions(ownerOnly);
}

} // namespace

Settings::Settings() : m_settings(std::make_unique<QSettings>(AppIdentity::settingsOrganization(), AppIdentity::name()))
{
    keepOwnerOnly(m_settings->fileName());
}

Settings::Settings(const QString &filePath) : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    keepOwnerOnly(m_settings->fileName());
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
    // Emitted after the write, so a listener reading the key sees the new value; emitted even when
    // the value did not change.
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
