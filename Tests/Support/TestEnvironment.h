#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A private world for one test: temporary XDG data, config, cache and runtime folders, so the
// data root and every file the code writes live in a folder that vanishes with the test.
// Restores the previous environment when destroyed.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString root() const { return m_dir.path(); }
    // The application's data root inside this environment.
    QString dataRoot() const;
    // The downloads folder of the desktop in this environment.
    QString downloadsFolder() const;
    // A settings file for `Settings(const QString &)`.
    QString settingsPath() const;

    // Unix permission bits of a file or folder, for example 0700.
    static int permissions(const QString &path);

private:
    void setVariable(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
