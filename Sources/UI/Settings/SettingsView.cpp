/*
 * Builds the settings window as a scrolling form of five group boxes and keeps each control in
 * step with Settings both ways. A user action writes the setting at once, and Settings::changed
 * comes back through settingChanged, which sets the control with its signals blocked. The language
 * picker is refilled on each showing from a worker thread, and hiding drops a list still on its
 * way.
 */
#include "UI/Settings/SettingsView.h"

#include "App/PermissionCenter.h"
#include "Platform/Core/Settings.h"
#include "Platform/Desktop/LocalNotificationCenter.h"
#include "Platform/Speech/SpeechLocale.h"
#include "UI/Settings/ScaleSlider.h"
#include "UI/Settings/SettingsChoices.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/AccessibleFactory.h"
#include "UI/Widgets/SecondaryLabel.h"
#include "UI/Widgets/WindowAccessible.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

QFont captionFont()
{
    return Typography::font(Typography::Style::caption, Typography::Design::plain);
}

QGroupBox *section(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setFont(Typography::font(Typography::Style::body, Typography::Design::plain));
    return box;
}

// A section's rows, tight enough that the five sections fit the window.
QFormLayout *rows(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    form->setContentsMargins(10, 2, 10, 4);
    form->setVerticalSpacing(4);
    return form;
}

ScaleSlider *scaleSlider(const QString &name, double maximum, QWidget *parent)
{
    // Every font-scale slider starts at 0.8; the fixed width lines the two sliders up whatever
    // their labels.
    auto *slider = new ScaleSlider(name, 0.8, maximum, parent);
    slider->setFixedWidth(200);
    return slider;
}

} // namespace

SettingsView::SettingsView(Settings &settings, std::function<QStringList()> installedLocales, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_installedLocales(std::move(installedLocales))
{
    // Read as a window named by its title, not as a filler.
    AccessibleFactory<WindowAccessible, SettingsView>::install();
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(440, 420);
    const QFont body = Typography::font(Typography::Style::body, Typography::Design::plain);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control, not to the form's frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("settingsForm"));
    scroll->setWidget(form);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(14, 4, 14, 4);
    column->setSpacing(2);

    // 1. The recognition language.
    QGroupBox *language = section(QStringLiteral("识别语言（源语言 → 中文）"), form);
    auto *languageForm = rows(language);
    m_sourceLocaleID = new QComboBox(language);
    m_sourceLocaleID->setObjectName(QStringLiteral("sourceLocaleID"));
    m_sourceLocaleID->setFont(body);
    // The picker's width does not grow with its longest language name, so a long row cannot widen
    // the form past the fixed window.
    m_sourceLocaleID->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sourceLocaleID->setAccessibleName(QStringLiteral("识别语言"));
    // activated fires only on a user's choice, not when the code sets the index, and what is
    // stored is the row's data, the BCP-47 tag, not the raw identifier.
    connect(m_sourceLocaleID, &QComboBox::activated, this,
            [this](int index) { m_settings.setSourceLocaleID(m_sourceLocaleID->itemData(index).toString()); });
    languageForm->addRow(QStringLiteral("识别语言"), m_sourceLocaleID);
    languageForm->addRow(new SecondaryLabel(
        QStringLiteral("换语言后，下次「开始」生效；列表里是本机已装识别模型的语言。"), captionFont(), language));
    column->addWidget(language);

    // 2. Font scales: stored while the slider moves, so the views follow at once.
    QGroupBox *sizes = section(QStringLiteral("字号"), form);
    auto *sizesForm = rows(sizes);
    m_mainFontScale = scaleSlider(QStringLiteral("mainFontScale"), 1.6, sizes);
    m_mainFontScale->setAccessibleName(QStringLiteral("主窗口"));
    // valueChanged fires at each tenth while dragging, so the views rescale live.
    connect(m_mainFontScale, &QSlider::valueChanged, this,
            [this] { m_settings.setMainFontScale(m_mainFontScale->scale()); });
    sizesForm->addRow(QStringLiteral("主窗口"), m_mainFontScale);
    m_overlayFontScale = scaleSlider(QStringLiteral("overlayFontScale"), 1.8, sizes);
    m_overlayFontScale->setAccessibleName(QStringLiteral("悬浮字幕条"));
    connect(m_overlayFontScale, &QSlider::valueChanged, this,
            [this] { m_settings.setOverlayFontScale(m_overlayFontScale->scale()); });
    sizesForm->addRow(QStringLiteral("悬浮字幕条"), m_overlayFontScale);
    column->addWidget(sizes);

    // 3. Recordings.
    QGroupBox *recordings = section(QStringLiteral("录音"), form);
    auto *recordingsForm = rows(recordings);
    m_keepRecordings = new QCheckBox(QStringLiteral("保存对话录音（仅存本机，可逐条重听）"), recordings);
    m_keepRecordings->setObjectName(QStringLiteral("keepRecordings"));
    m_keepRecordings->setFont(body);
    // toggled also fires when settingChanged sets the box, which is why that path blocks the box's
    // signals.
    connect(m_keepRecordings, &QCheckBox::toggled, this, [this](bool keep) { m_settings.setKeepRecordings(keep); });
    recordingsForm->addRow(m_keepRecordings);
    // %1 is filled once, at construction, with the data folder as the user would type it.
    auto *where = new SecondaryLabel(QStringLiteral("约 15 MB/小时，存于本机数据文件夹（%1）；删除对话时一并删除。")
                                         .arg(SettingsChoices::dataFolderForPeople()),
                                     captionFont(), recordings);
    where->setObjectName(QStringLiteral("recordingsFolder"));
    recordingsForm->addRow(where);
    column->addWidget(recordings);

    // 4. Permissions and readiness live in the onboarding; the controller reopens it.
    QGroupBox *readiness = section(QStringLiteral("权限与就绪"), form);
    auto *readinessForm = rows(readiness);
    m_onboarding = new QPushButton(QStringLiteral("查看新手引导（权限 · 模型 · 语言包）"), readiness);
    m_onboarding->setObjectName(QStringLiteral("onboardingButton"));
    m_onboarding->setFont(body);
    m_onboarding->setAutoDefault(false);
    // The button only posts the show-onboarding notification; this view holds no reference to the
    // onboarding.
    connect(m_onboarding, &QPushButton::clicked, this,
            [] { LocalNotificationCenter::defaultCenter().post(QString::fromLatin1(vornalisShowOnboarding)); });
    readinessForm->addRow(m_onboarding);
    readinessForm->addRow(new SecondaryLabel(
        QStringLiteral("麦克风、语音识别、电脑声音三项的状态，以及本地模型和翻译语言包是否就绪，都在引导里一目了然。"),
        captionFont(), readiness));
    column->addWidget(readiness);

    // 5. The closing caption, in a section without a title.
    auto *closing = new QGroupBox(form);
    auto *closingLayout = new QVBoxLayout(closing);
    closingLayout->setContentsMargins(10, 6, 10, 6);
    closingLayout->addWidget(
        new SecondaryLabel(QStringLiteral("识别与翻译全部在本机完成，不联网、不收费。"), captionFont(), closing));
    column->addWidget(closing);
    column->addStretch(1);

    // The controls start from the stored values; the language is left out because the picker has
    // no rows until loadSupported fills it, and setSupported then selects it.
    settingChanged(QString::fromLatin1(Settings::kMainFontScale));
    settingChanged(QString::fromLatin1(Settings::kOverlayFontScale));
    settingChanged(QString::fromLatin1(Settings::kKeepRecordings));
    connect(&settings, &Settings::changed, this, &SettingsView::settingChanged);
}

void SettingsView::settingChanged(const QString &key)
{
    // A change made elsewhere shows here without being written back.
    if (key == QLatin1String(Settings::kMainFontScale)) {
        const QSignalBlocker block(m_mainFontScale);
        m_mainFontScale->setScale(m_settings.mainFontScale());
    } else if (key == QLatin1String(Settings::kOverlayFontScale)) {
        const QSignalBlocker block(m_overlayFontScale);
        m_overlayFontScale->setScale(m_settings.overlayFontScale());
    } else if (key == QLatin1String(Settings::kKeepRecordings)) {
        const QSignalBlocker block(m_keepRecordings);
        m_keepRecordings->setChecked(m_settings.keepRecordings());
    } else if (key == QLatin1String(Settings::kSourceLocaleID)) {
        showStoredLocale();
    }
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard starts at the first control: the picker.
    if (!focusWidget())
        m_sourceLocaleID->setFocus(Qt::OtherFocusReason);
    // Asked again at every showing, so models installed while the window was hidden appear.
    loadSupported();
}

void SettingsView::keyPressEvent(QKeyEvent *event)
{
    // Escape closes it, as it closes a sheet; a picker's open list takes its own Escape first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Deleting the watcher also cuts its finished connection, so a list arriving after the hide is
// never applied; the worker-thread call itself still runs to its end.
void SettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The list of this showing is no longer wanted.
    delete m_loading;
    m_loading = nullptr;
}

void SettingsView::loadSupported()
{
    // A watcher from an earlier showing is dropped first, so only the latest request can fill the
    // picker.
    delete m_loading;
    m_loading = new QFutureWatcher<QStringList>(this);
    // m_loading is cleared before deleteLater, so hideEvent and the next showing do not delete the
    // watcher again while it is still emitting finished.
    connect(m_loading, &QFutureWatcher<QStringList>::finished, this, [this, watcher = m_loading] {
        setSupported(SettingsChoices::sortedLocales(watcher->result()));
        m_loading = nullptr;
        watcher->deleteLater();
    });
    // QtConcurrent::run calls a copy of the installed-locales function on the global thread pool;
    // the result is read on the GUI thread in the finished slot.
    m_loading->setFuture(QtConcurrent::run(m_installedLocales));
}

void SettingsView::setSupported(const QStringList &locales)
{
    m_supported = locales;
    const QSignalBlocker block(m_sourceLocaleID);
    m_sourceLocaleID->clear();
    // Each row shows the Chinese name with its tag and carries the tag as data, which
    // showStoredLocale and the activated slot both use.
    for (const QString &locale : locales)
        m_sourceLocaleID->addItem(SettingsChoices::displayName(locale), SpeechLocale::bcp47(locale));
    showStoredLocale();
    emit supportedLoaded();
}

void SettingsView::showStoredLocale()
{
    // A stored language that no row carries stays stored; the picker then shows no choice.
    const QSignalBlocker block(m_sourceLocaleID);
    // findData gives -1 when no row carries the stored tag, and index -1 clears the picker's
    // choice; the setting itself is not touched.
    m_sourceLocaleID->setCurrentIndex(m_sourceLocaleID->findData(m_settings.sourceLocaleID()));
}
