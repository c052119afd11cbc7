/*
 * Gives a test its own XDG data, config, cache and runtime folders and TMPDIR, all inside one
 * temporary folder. It sets these through setVariable(), which remembers each variable's first
 * earlier value so the destructor can restore or unset it. A user-dirs.dirs file names a downloads
 * folder inside the same tree.
 */
#include "Support/TestEnvironment.h"

#include "Platform/Core/DataRoot.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

TestEnvironment::TestEnvironment()
{
    // Q_ASSERT is compiled out of release builds, so an invalid folder goes unchecked there.
    Q_ASSERT(m_dir.isValid());
    const QString base = m_dir.path();
    for (const char *sub : {"data", "config", "cache", "runtime", "tmp"}) {
        QDir(base).mkpath(QString::fromLatin1(sub));
    }
    // Restricts the runtime folder to its owner (0700), since QStandardPaths checks
    // XDG_RUNTIME_DIR's permissions and complains otherwise.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setVariable("XDG_DATA_HOME", base + QStringLiteral("/data"));
    setVariable("XDG_CONFIG_HOME", base + QStringLiteral("/config"));
    setVariable("XDG_CACHE_HOME", base + QStringLiteral("/cache"));
    setVariable("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    setVariable("TMPDIR", base + QStringLiteral("/tmp"));
    // The user's downloads folder, as the desktop names it (not created: writers create it).
    QFile userDirs(base + QStringLiteral("/config/user-dirs.dirs"));
    // Written only after XDG_CONFIG_HOME points here. When the file cannot be opened, the
    // downloads entry is simply left out.
    if (userDirs.open(QIODevice::WriteOnly))
        userDirs.write("XDG_DOWNLOAD_DIR=\"" + downloadsFolder().toUtf8() + "\"\n");
}

QString TestEnvironment::downloadsFolder() const
{
    return m_dir.path() + QStringLiteral("/Downloads");
}

TestEnvironment::~TestEnvironment()
{
    // Each saved variable returns to its earlier value, or is unset when it was unset before.
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void TestEnvironment::setVariable(const char *name, const QString &value)
{
    // Only the first value is saved, so setting a variable twice still restores what the process
    // had before the test.
    if (!m_saved.contains(name)) {
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    qputenv(name, value.toLocal8Bit());
}

QString TestEnvironment::dataRoot() const
{
    return DataRoot::path();
}

QString TestEnvironment::settingsPath() const
{
    return m_dir.path() + QStringLiteral("/config/settings.ini");
}

int TestEnvironment::permissions(const QString &path)
{
    struct stat info {};
    // Returns -1 when stat fails. Masking with 07777 keeps the permission bits plus setuid, setgid
    // and sticky, so a folder mode of 040700 gives 0700.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}
