/*
 * Checks which settings program SystemSettingsLink::commandFor picks for a settings pane, a
 * desktop name and a set of installed programs. The lookup it is given is a lambda that returns
 * "/usr/bin/" plus the name for each listed program and an empty string otherwise. The returned
 * optional command is then flattened into its program followed by its arguments, so that rows can
 * compare plain lists.
 */
#include "Platform/Desktop/SystemSettingsLink.h"

#include <QtTest>

class TestSystemSettingsLink : public QObject {
    Q_OBJECT

private slots:
    void commandFor_data()
    {
        QTest::addColumn<SettingsPane>("pane");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("command"); // program then arguments; empty: nothing opens

        // The same audio pane serves most rows. "all" has every candidate installed, so only the
        // desktop name separates those rows.
        const SettingsPane screen = SettingsPane::computerAudio;
        const QStringList all{"gnome-control-center", "systemsettings", "pavucontrol"};
        QTest::newRow("GNOME first") << screen << "GNOME" << all
                                     << QStringList{"/usr/bin/gnome-control-center", "sound"};
        // With all three installed, a KDE desktop is expected to get systemsettings with its
        // PulseAudio module rather than the GNOME tool.
        QTest::newRow("KDE prefers its own")
            << screen << "KDE" << all << QStringList{"/usr/bin/systemsettings", "kcm_pulseaudio"};
        // KDE's own tool is absent here, so the row expects the GNOME tool with the "sound" page.
        QTest::newRow("KDE without its settings") << screen << "KDE" << QStringList{"gnome-control-center"}
                                                  << QStringList{"/usr/bin/gnome-control-center", "sound"};
        // With an empty desktop name and only pavucontrol present, the row expects pavucontrol
        // with no arguments.
        QTest::newRow("only pavucontrol")
            << SettingsPane::microphone << "" << QStringList{"pavucontrol"} << QStringList{"/usr/bin/pavucontrol"};
        // The translation pane on XFCE is expected to open the same GNOME sound page as the audio
        // pane.
        QTest::newRow("translation pane") << SettingsPane::translationLanguages << "XFCE" << all
                                          << QStringList{"/usr/bin/gnome-control-center", "sound"};
        // With nothing installed the optional is empty and the expected list is empty.
        QTest::newRow("none installed") << screen << "GNOME" << QStringList{} << QStringList{};
    }

    void commandFor()
    {
        QFETCH(SettingsPane, pane);
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        const auto command = SystemSettingsLink::commandFor(pane, desktop, [&](const QString &name) {
            // An empty string stands for a program that is not installed.
            return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        });
        // A missing command becomes an empty list, so "nothing opens" compares like any other row.
        const QStringList got = command ? QStringList{command->program} + command->arguments : QStringList{};
        QTEST(got, "command");
    }
};

QTEST_GUILESS_MAIN(TestSystemSettingsLink)
#include "tst_SystemSettingsLink.moc"
