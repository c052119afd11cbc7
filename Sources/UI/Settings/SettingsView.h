#pragma once

#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class ScaleSlider;
class Settings;

// The settings window (440 × 420): the recognition language, the font scales of the main
// window's live list and of the subtitle strip, whether recordings are kept, and a way back into
// the onboarding. Works on the user defaults alone; every change is stored at once, and views
// that show the same setting follow it through Settings::changed.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // `installedLocales` lists the recognition languages whose model is on this computer; it is
    // asked off the main thread each time the window is shown.
    SettingsView(Settings &settings, std::function<QStringList()> installedLocales, QWidget *parent = nullptr);

    // The picker's rows now, sorted (empty until the list has loaded).
    QStringList supported() const { return m_supported; }

signals:
    // The languages of one showing have been loaded into the picker.
    void supportedLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadSupported();
    void setSupported(const QStringList &locales);
    void showStoredLocale();
    void settingChanged(const QString &key);

    Settings &m_settings;
    std::function<QStringList()> m_installedLocales;
    QStringList m_supported;
    QFutureWatcher<QStringList> *m_loading = nullptr;
    QComboBox *m_sourceLocaleID;
    ScaleSlider *m_mainFontScale;
    ScaleSlider *m_overlayFontScale;
    QCheckBox *m_keepRecordings;
    QPushButton *m_onboarding;
};
