#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The user defaults of the application, over QSettings, with their keys and defaults. Every
// write through this object announces its key, so views follow a change made elsewhere (the
// settings window).
class Settings : public QObject {
    Q_OBJECT

public:
    static constexpr auto kSourceLocaleID = "sourceLocaleID";
    static constexpr auto kKeepRecordings = "keepRecordings";
    static constexpr auto kMainFontScale = "mainFontScale";
    static constexpr auto kOverlayFontScale = "overlayFontScale";
    static constexpr auto kOnboardingVersion = "onboardingVersion";
    static constexpr auto kAutomationEnabled = "automationEnabled";

    // The user's own settings file of this application.
    Settings();
    // A settings file at `filePath` (INI format); tests use a temporary one.
    explicit Settings(const QString &filePath);

    QString sourceLocaleID() const;
    void setSourceLocaleID(const QString &value);
    bool keepRecordings() const;
    void setKeepRecordings(bool value);
    double mainFontScale() const;
    void setMainFontScale(double value);
    double overlayFontScale() const;
    void setOverlayFontScale(double value);
    int onboardingVersion() const;
    void setOnboardingVersion(int value);
    bool automationEnabled() const;
    void setAutomationEnabled(bool value);

    QVariant value(const QString &key, const QVariant &defaultValue = {}) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();

signals:
    // `key` was written or removed through this object.
    void changed(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};
