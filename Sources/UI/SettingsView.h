#pragma once

#include <QWidget>

class Settings;

// The settings window. Works on the user defaults alone: recognition language, font scales of
// the main window and the subtitle strip, and whether recordings are kept.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(Settings &settings, QWidget *parent = nullptr);
};
