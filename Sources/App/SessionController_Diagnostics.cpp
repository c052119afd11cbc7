/*
 * Assembles a text report of the session, engines, buffer counts, level, latency and recent log,
 * and saves it to a file the user picks. diagnosticsReport pulls from the transcriber map, the
 * segment store, the clock, the last translation latency and the shared log, and uses engineBadge
 * and listenedTimeText for two of its lines. exportDiagnostics works only after
 * setSaveDialogFactory has supplied a factory. The report text is produced inside the panel's
 * answer handler, so it reflects the state when the user confirms, not when the panel opened.
 */
#include "App/SessionController.h"

#include "Model/TranscriptExporter.h"
#include "Platform/Core/AppIdentity.h"
#include "Platform/Core/Clock.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/ChosenFile.h"
#include "Platform/Desktop/DesktopLinks.h"
#include "Platform/Desktop/SystemVersion.h"
#include "Platform/Speech/SpeechLocale.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// The plain-text diagnostics report, built from the live state at the moment it is asked for,
// and its export through the views' save panel.

namespace {

// Number of most recent log lines appended under the last section of the report.
constexpr int kReportLogLines = 60;

// The locale's time with seconds and without the time zone.
QString standardTimeFormat(const QLocale &locale)
{
    // Removes each run of t letters together with the spaces around it. For a format such as
    // "h:mm:ss AP t" this gives "h:mm:ss AP" after trimming. The pattern is static, so it is
    // compiled only once.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString format = TranscriptExporter::timeFormat(locale, QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

// The medium date without its year: the abbreviated month and the day.
QString monthDayFormat(const QLocale &locale)
{
    // Removes an optional ASCII or full-width comma, the run of y letters and a trailing 年, with
    // the spaces around them. "MMM d, yyyy" becomes "MMM d " and then "MMM d" after trimming.
    static const QRegularExpression year(QStringLiteral("[,，]?\\s*y+年?\\s*"));
    QString format = TranscriptExporter::mediumDateFormat(locale);
    format.replace(year, QStringLiteral(" "));
    return format.trimmed();
}

} // namespace

QString SessionController::engineBadge() const
{
    return QStringLiteral("本地识别 · ") + SpeechLocale::bcp47(sourceLocaleID());
}

QString SessionController::listenedTimeText() const
{
    // NaN, infinite, zero or negative elapsed time shows as 0:00. Otherwise the fraction is
    // dropped, so 125.7 gives 125 seconds and "2:05". Minutes never wrap into hours: 3700 s gives
    // "61:40".
    const qint64 seconds = std::isfinite(m_elapsed) && m_elapsed > 0 ? qint64(std::trunc(m_elapsed)) : 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString SessionController::diagnosticsReport() const
{
    const QLocale locale;
    const QDateTime date = m_clock.currentDate().toLocalTime();
    const QString version = AppIdentity::version();

    std::optional<QString> format;
    qint64 appended = 0;
    qint64 dropped = 0;
    // The recognition format comes from the first transcriber visited in map order, while the
    // buffer counts are summed over all of them. With no transcribers the format line shows "-".
    for (const auto &[channel, transcriber] : m_transcribers) {
        if (!format)
            format = transcriber->formatDescription();
        appended += transcriber->buffersAppended();
        dropped += transcriber->buffersDropped();
    }
    // Printed with two decimals and an s suffix, or "-" while no latency has been recorded.
    const QString latency =
        m_lastTranslateLatency ? QString::asprintf("%.2fs", *m_lastTranslateLatency) : QStringLiteral("-");

    QString report;
    report += QStringLiteral("闻澜 Vornalis 诊断报告\n");
    report += QStringLiteral("生成时间: ") + locale.toString(date.date(), TranscriptExporter::mediumDateFormat(locale))
              + QLatin1Char(' ') + locale.toString(date.time(), standardTimeFormat(locale)) + QLatin1Char('\n');
    report += QStringLiteral("App 版本: ") + (version.isEmpty() ? QStringLiteral("?") : version) + QStringLiteral(" · ")
              + SystemVersion::text() + QLatin1Char('\n');
    report += QLatin1Char('\n');
    report += QStringLiteral("[会话]\n");
    report += QStringLiteral("状态: ") + caseName(m_state) + QStringLiteral(" · 音源: ") + title(m_source)
              + QLatin1Char('\n');
    report += QStringLiteral("引擎: ") + engineBadge() + QStringLiteral(" · 识别格式: ")
              + format.value_or(QStringLiteral("-")) + QStringLiteral(" · 识别器数: ")
              + QString::number(m_transcribers.size()) + QLatin1Char('\n');
    report += QStringLiteral("已听时长: ") + listenedTimeText() + QStringLiteral(" · 已出句数: ")
              + QString::number(m_store->segments().size()) + QLatin1Char('\n');
    report += QStringLiteral("缓冲: 喂入 ") + QString::number(appended) + QStringLiteral(" / 丢弃 ")
              + QString::number(dropped) + QLatin1Char('\n');
    report += QStringLiteral("当前电平: ") + QString::asprintf("%.0f", double(m_levelDB)) + QStringLiteral(" dBFS\n");
    report += QStringLiteral("翻译延迟(最近): ") + latency + QLatin1Char('\n');
    report += QStringLiteral("系统默认输入设备: ") + m_services.defaultInputDeviceName() + QLatin1Char('\n');
    report += QLatin1Char('\n');
    report += QStringLiteral("[最近日志]\n");
    report += DiagnosticsLog::shared().recentLines(kReportLogLines).join(QLatin1Char('\n'));
    return report;
}

void SessionController::setSaveDialogFactory(std::function<std::unique_ptr<SaveDialog>()> factory)
{
    m_saveDialogFactory = std::move(factory);
}

void SessionController::exportDiagnostics()
{
    if (!m_saveDialogFactory)
        return;
    // The factory's unique_ptr becomes a shared_ptr so the handler below can capture it by copy.
    std::shared_ptr<SaveDialog> panel = m_saveDialogFactory();
    if (!panel)
        return;
    const QLocale locale;
    const QDateTime date = m_clock.currentDate().toLocalTime();
    QString name = QStringLiteral("Vornalis诊断-") + locale.toString(date.date(), monthDayFormat(locale))
                   + QLatin1Char(' ')
                   + locale.toString(date.time(), TranscriptExporter::timeFormat(locale, QLocale::ShortFormat))
                   + QStringLiteral(".txt");
    // Date formats may contain slashes, which would act as folder separators in the suggested
    // name, so each one becomes a hyphen.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The handler keeps the panel until it has answered; the panel lets go of the handler then.
    panel->begin(name, [panel, self = QPointer<SessionController>(this)](std::optional<QString> path) {
        // A cancelled panel (no path), an empty path or a controller destroyed meanwhile writes
        // nothing.
        if (!path || path->isEmpty() || !self)
            return;
        // An injected DesktopLinks takes precedence over the system instance.
        DesktopLinks &desktop = self->m_desktopLinks ? *self->m_desktopLinks : DesktopLinks::system();
        // Owner-only: the report names the user's devices and holds the recent log.
        ChosenFile::save(*path, self->diagnosticsReport().toUtf8(), AtomicFile::Access::ownerOnly,
                         QStringLiteral("诊断报告导出失败"), desktop);
    });
}
