/*
 * Checks Settings: its defaults on a fresh file, and that values written and synced are read back
 * by a new instance under the expected key names. It also checks that the default settings file,
 * found through XDG_CONFIG_HOME, stays owner read-write only, both when created and after its mode
 * was widened. It ends with fixed AppIdentity values.
 */
#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/Settings.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <sys/stat.h>

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void defaults()
    {
        TestEnvironment env;
        Settings settings(env.settingsPath());
        QCOMPARE(settings.sourceLocaleID(), QStringLiteral("en-US"));
        QCOMPARE(settings.keepRecordings(), true);
        QCOMPARE(settings.mainFontScale(), 1.0);
        QCOMPARE(settings.overlayFontScale(), 1.0);
        QCOMPARE(settings.onboardingVersion(), 0);
        QCOMPARE(settings.automationEnabled(), false);
    }

    void valuesPersistUnderTheirKeys()
    {
        TestEnvironment env;
        {
            Settings settings(env.settingsPath());
            settings.setSourceLocaleID(QStringLiteral("en-GB"));
            settings.setKeepRecordings(false);
            settings.setOverlayFontScale(1.4);
            settings.setOnboardingVersion(2);
            settings.setAutomationEnabled(true);
            // sync() before the instance goes writes the values out for the second instance to
            // read.
            settings.sync();
        }
        Settings again(env.settingsPath());
        QCOMPARE(again.sourceLocaleID(), QStringLiteral("en-GB"));
        QCOMPARE(again.keepRecordings(), false);
        QCOMPARE(again.overlayFontScale(), 1.4);
        QCOMPARE(again.onboardingVersion(), 2);
        QCOMPARE(again.automationEnabled(), true);
        // Reading the raw key gives the same entry as keepRecordings(), so renaming the key would
        // orphan stored values.
        QCOMPARE(again.value(QStringLiteral("keepRecordings")).toBool(), false);
    }

    // The user's settings file, as the application opens it, is readable by its owner only: when
    // it is created, and when an older one was left readable by others.
    void settingsFileIsOwnerOnly()
    {
        QTemporaryDir home;
        // XDG_CONFIG_HOME sends the default-constructed Settings' file into the temporary folder.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        // Under umask 022 a new file would be readable by group and others, so an owner-only
        // result must come from Settings itself; the old mask is restored at the end.
        const mode_t before = umask(022);
        {
            Settings settings;
            settings.setOnboardingVersion(2);
            settings.sync();
        }
        const QString file = home.filePath(AppIdentity::settingsOrganization() + QLatin1Char('/') + AppIdentity::name()
                                           + QStringLiteral(".conf"));
        // The Owner and User flags coincide for the file's owner, so both pairs are expected.
        constexpr QFile::Permissions ownerOnly =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile::permissions(file), ownerOnly);
        // Widening the mode by hand mimics an older file left readable; the next write must narrow
        // it again.
        QFile::setPermissions(file, ownerOnly | QFile::ReadGroup | QFile::ReadOther);
        {
            Settings settings;
            QCOMPARE(settings.onboardingVersion(), 2);
            settings.setOnboardingVersion(3);
            settings.sync();
        }
        QCOMPARE(QFile::permissions(file), ownerOnly);
        umask(before);
    }

    void identity()
    {
        QCOMPARE(AppIdentity::version(), QStringLiteral("0.1.0"));
        QCOMPARE(AppIdentity::displayName(), QStringLiteral("闻澜"));
        // The two must agree either way, so this passes in both release and development builds.
        QCOMPARE(AppIdentity::bundleIdentifier().endsWith(QLatin1String(".dev")), AppIdentity::isDevelopmentBuild());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"
