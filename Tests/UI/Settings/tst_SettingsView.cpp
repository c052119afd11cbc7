// The settings form: what its picker and sliders show and store, and that the views follow at once.

#include "App/PermissionCenter.h"
#include "Platform/Desktop/LocalNotificationCenter.h"
#include "UI/AccessibleTree.h"
#include "UI/AppFakes.h"
#include "UI/Live/TranscriptList.h"
#include "UI/Main/ContentView.h"
#include "UI/MainWindow.h"
#include "UI/Settings/SettingsChoices.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Theme/Appearance.h"
#include "UI/Theme/Typography.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace fakes;

namespace {

// A form over a settings file of its own and a fixed list of installed locales.
struct Form {
    TestEnvironment environment;
    Settings settings{environment.settingsPath()};
    QStringList installed;
    std::unique_ptr<SettingsView> view;

    explicit Form(QStringList locales) : installed(std::move(locales)) {}

    SettingsView &open()
    {
        view = std::make_unique<SettingsView>(settings, [this] { return installed; });
        QSignalSpy loaded(view.get(), &SettingsView::supportedLoaded);
        view->show();
        if (loaded.isEmpty())
            loaded.wait(5000);
        return *view;
    }
    template <typename T>
    T *child(const char *name)
    {
        return view->findChild<T *>(QLatin1String(name));
    }
    QComboBox *picker() { return child<QComboBox>("sourceLocaleID"); }
    QStringList rows()
    {
        QStringList texts;
        for (int i = 0; i < picker()->count(); ++i)
            texts << picker()->itemText(i);
        return texts;
    }
};

} // namespace

class TestSettingsView : public QObject {
    Q_OBJECT

private slots:
    void displayNames_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << "en_US"
                               << "英语（美国） (en-US)";
        QTest::newRow("en-GB") << "en-GB"
                               << "英语（英国） (en-GB)";
        QTest::newRow("language only") << "fr"
                                       << "法语 (fr)";
        QTest::newRow("script") << "zh-Hans-CN"
                                << "中文（简体，中国） (zh-Hans-CN)";
        QTest::newRow("no name") << "qq-ZZ"
                                 << "qq-ZZ (qq-ZZ)";
    }
    void displayNames()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, expected);
        QCOMPARE(SettingsChoices::displayName(identifier), expected);
    }

    void sliderPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("scale");
        for (int position = 8; position <= 18; ++position)
            QTest::addRow("%d", position) << position << QString::number(position / 10.0).toDouble();
    }
    void sliderPositions()
    {
        QFETCH(int, position);
        QFETCH(double, scale);
        // Exact: the stored value is the decimal one (0.9, not 0.9000000000000001).
        QCOMPARE(SettingsChoices::scale(position), scale);
        QCOMPARE(SettingsChoices::sliderPosition(scale), position);
    }

    void pickerListsInstalledLocalesSortedAndShowsTheStoredOne()
    {
        Form f({QStringLiteral("en-US"), QStringLiteral("de-DE"), QStringLiteral("en-GB")});
        SettingsView &view = f.open();
        QCOMPARE(view.supported(), (QStringList{"de-DE", "en-GB", "en-US"}));
        QCOMPARE(f.rows(), (QStringList{"德语（德国） (de-DE)", "英语（英国） (en-GB)", "英语（美国） (en-US)"}));
        // A first launch: "en-US", both sliders at 1.0, recordings kept.
        QCOMPARE(f.picker()->currentData().toString(), QStringLiteral("en-US"));
        QCOMPARE(f.child<QSlider>("mainFontScale")->value(), 10);
        QCOMPARE(f.child<QSlider>("overlayFontScale")->value(), 10);
        QVERIFY(f.child<QCheckBox>("keepRecordings")->isChecked());

        // Choosing a row stores its BCP-47 tag.
        f.picker()->setCurrentIndex(1);
        emit f.picker()->activated(1);
        QCOMPARE(f.settings.sourceLocaleID(), QStringLiteral("en-GB"));
    }

    // The whole form fits the window's fixed size in the application's style: no scroll bar.
    void formFitsWithoutScrolling()
    {
        Appearance::apply(false);
        Form f({QStringLiteral("en-US")});
        SettingsView &view = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY2(!scroll->verticalScrollBar()->isVisible(),
                 qPrintable(QString::number(scroll->widget()->heightForWidth(scroll->viewport()->width()))));
    }

    void storedLocaleWithoutRowShowsNoChoiceAndStays()
    {
        Form f({QStringLiteral("en-US")});
        f.settings.setSourceLocaleID(QStringLiteral("fr-FR"));
        f.open();
        QCOMPARE(f.picker()->currentIndex(), -1);
        QCOMPARE(f.settings.sourceLocaleID(), QStringLiteral("fr-FR"));
        // No locale at all: an empty picker.
        Form none({});
        none.open();
        QCOMPARE(none.picker()->count(), 0);
    }

    void slidersAndToggleStoreAtOnce()
    {
        Form f({QStringLiteral("en-US")});
        f.settings.setMainFontScale(1.2);
        f.settings.setKeepRecordings(false);
        f.open();
        QSlider *main = f.child<QSlider>("mainFontScale");
        QSlider *overlay = f.child<QSlider>("overlayFontScale");
        QCOMPARE(main->value(), 12);
        QVERIFY(!f.child<QCheckBox>("keepRecordings")->isChecked());
        QCOMPARE(main->maximum(), 16);
        QCOMPARE(overlay->maximum(), 18);
        QCOMPARE(main->minimum(), 8);

        QSignalSpy changed(&f.settings, &Settings::changed);
        // While dragging: each step is stored, exact.
        main->setSliderDown(true);
        main->setValue(9);
        QCOMPARE(f.settings.mainFontScale(), 0.9);
        QCOMPARE(changed.takeFirst().at(0).toString(), QString::fromLatin1(Settings::kMainFontScale));
        main->setSliderDown(false);
        QTest::keyClick(overlay, Qt::Key_End);
        QCOMPARE(f.settings.overlayFontScale(), 1.8);
        QTest::keyClick(main, Qt::Key_End);
        QCOMPARE(f.settings.mainFontScale(), 1.6);
        f.child<QCheckBox>("keepRecordings")->click();
        QVERIFY(f.settings.keepRecordings());

        // A change made elsewhere shows without being written back.
        changed.clear();
        f.settings.setOverlayFontScale(1.2);
        QCOMPARE(overlay->value(), 12);
        QCOMPARE(changed.size(), 1);
    }

    // A screen reader meets a window named 设置, and sliders that read and set the scale itself.
    void screenReaderReadsTheWindowAndTheScales()
    {
        Form f({QStringLiteral("en-US")});
        f.settings.setMainFontScale(1.2);
        SettingsView &view = f.open();
        QAccessibleInterface *window = accessibleTree::of(&view);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("设置"));
        QVERIFY(accessibleTree::unnamedControls(&view).isEmpty());

        struct Expected {
            QString name;
            double minimum, maximum, current;
            QString text;
        };
        for (const Expected &expected :
             {Expected{QStringLiteral("主窗口"), 0.8, 1.6, 1.2, QStringLiteral("1.2 倍")},
              Expected{QStringLiteral("悬浮字幕条"), 0.8, 1.8, 1.0, QStringLiteral("1.0 倍")}}) {
            QAccessibleInterface *slider = accessibleTree::find(window, QAccessible::Slider, expected.name);
            QVERIFY2(slider && slider->valueInterface(), qPrintable(expected.name));
            QAccessibleValueInterface *value = slider->valueInterface();
            QCOMPARE(value->minimumValue().toDouble(), expected.minimum);
            QCOMPARE(value->maximumValue().toDouble(), expected.maximum);
            QCOMPARE(value->minimumStepSize().toDouble(), 0.1);
            QCOMPARE(value->currentValue().toDouble(), expected.current);
            QCOMPARE(slider->text(QAccessible::Value), expected.text);
        }

        // The arrow keys step a tenth; a value set through the screen reader is stored.
        auto *main = f.child<QSlider>("mainFontScale");
        main->setFocus();
        QTest::keyClick(main, Qt::Key_Right);
        QAccessibleInterface *mainNode = accessibleTree::of(main);
        QCOMPARE(mainNode->valueInterface()->currentValue().toDouble(), 1.3);
        QCOMPARE(mainNode->text(QAccessible::Value), QStringLiteral("1.3 倍"));
        accessibleTree::of(f.child<QSlider>("overlayFontScale"))->valueInterface()->setCurrentValue(1.8);
        QCOMPARE(f.settings.overlayFontScale(), 1.8);
        QCOMPARE(f.settings.mainFontScale(), 1.3);
    }

    // Tab goes through the five controls, each framed in the accent while the keyboard is on it
    // (the picker, which has the focus when the window opens, only once Tab was used); Escape
    // closes the window, as it closes a sheet.
    void keyboardSeesWhereItIsAndEscapeCloses()
    {
        Appearance::apply(false);
        Form f({QStringLiteral("en-US"), QStringLiteral("en-GB")});
        SettingsView &view = f.open();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QList<QWidget *> stops = {f.picker(), f.child<QWidget>("mainFontScale"),
                                        f.child<QWidget>("overlayFontScale"), f.child<QWidget>("keepRecordings"),
                                        f.child<QWidget>("onboardingButton")};
        QTRY_VERIFY(f.picker()->hasFocus());
        const auto look = [](QWidget *widget) { return widget->grab().toImage(); };
        QList<QImage> atRest;
        for (QWidget *stop : stops)
            atRest << look(stop);
        for (qsizetype i = 1; i <= stops.size(); ++i) {
            QTest::keyClick(view.windowHandle(), Qt::Key_Tab);
            QWidget *now = stops[i % stops.size()];
            QWidget *left = stops[i - 1];
            QVERIFY2(now->hasFocus(), qPrintable(now->objectName()));
            QVERIFY2(look(now) != atRest[i % stops.size()], qPrintable(now->objectName()));
            QVERIFY2(look(left) == atRest[i - 1], qPrintable(left->objectName()));
        }
        QVERIFY(accessibleTree::unnamedTabStops(&view).isEmpty());

        // Escape with the list of the picker open closes the list alone.
        f.picker()->showPopup();
        QTRY_VERIFY(f.picker()->view()->isVisible());
        QTest::keyClick(f.picker()->view(), Qt::Key_Escape);
        QTRY_VERIFY(!f.picker()->view()->isVisible());
        QVERIFY(view.isVisible());
        QTest::keyClick(view.windowHandle(), Qt::Key_Escape);
        QVERIFY(!view.isVisible());
    }

    // The recordings are said to be where this data folder is, as the privacy text says it.
    void recordingsFolderIsTheOneInUse()
    {
        Form f({QStringLiteral("en-US")});
        f.open();
        const QString folder = SettingsChoices::dataFolderForPeople();
        QCOMPARE(folder, QDir::cleanPath(f.environment.dataRoot()) + QLatin1Char('/'));
        QVERIFY(f.child<QLabel>("recordingsFolder")->text().contains(QStringLiteral("（%1）").arg(folder)));
        // Under the home folder it reads with "~".
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(f.environment.root()));
        const QString underHome = SettingsChoices::dataFolderForPeople();
        qputenv("HOME", home);
        QCOMPARE(underHome, QStringLiteral("~/data/%1/").arg(QDir(f.environment.dataRoot()).dirName()));
    }

    void liveListFollowsTheMainSliderAtOnce()
    {
        AppRig a;
        a.openListening(AudioSource::microphone);
        a.finalLine(QStringLiteral("The text grows."));
        ContentView &content = a.app->mainWindow().content();
        auto *lines = qobject_cast<TranscriptList *>(content.transcriptList());
        QVERIFY(lines);
        const double before = lines->textScale();
        QSignalSpy overlay(&a.rig.settings, &Settings::changed);

        SettingsView &settings = a.app->settingsWindow();
        a.app->openSettings();
        auto *slider = settings.findChild<QSlider *>(QStringLiteral("mainFontScale"));
        slider->setValue(14);
        // The live list's own size steps: larger at once, while the slider moves.
        QVERIFY(lines->textScale() > before);
        // The strip's scale is announced the same way, while the slider moves.
        settings.findChild<QSlider *>(QStringLiteral("overlayFontScale"))->setValue(15);
        QVERIFY(overlay.contains(QVariantList{QString::fromLatin1(Settings::kOverlayFontScale)}));
        QCOMPARE(a.rig.settings.overlayFontScale(), 1.5);
        settings.close();
        auto stop = a.controller().stop();
        Rig::pump();
    }

    void onboardingButtonReopensTheOnboarding()
    {
        AppRig a;
        a.rig.settings.setOnboardingVersion(2);
        // Observers stay for the process: count in a static.
        static int posted = 0;
        LocalNotificationCenter::defaultCenter().addObserver(QString::fromLatin1(vornalisShowOnboarding),
                                                             [] { ++posted; });
        a.controller().setOnboardingPage(2);
        a.app->openSettings();
        a.app->settingsWindow().findChild<QPushButton *>(QStringLiteral("onboardingButton"))->click();
        QCOMPARE(posted, 1);
        QTRY_VERIFY(a.controller().showOnboarding());
        QCOMPARE(a.controller().onboardingPage(), 0);
        a.app->settingsWindow().close();
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_SettingsView.moc"
