/*
 * Builds the diagnostics sheet: export and refresh buttons in the header, a level row below it,
 * and the report in a copyable monospace label inside the scrolling content. The level row follows
 * levelDBChanged for as long as the sheet lives. The report is fetched only on the first show and
 * on each press of refresh, and m_report keeps the last text fetched.
 */
#include "UI/Settings/DiagnosticsView.h"

#include "App/SessionController.h"
#include "UI/Main/LevelMeter.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/CopyableLabel.h"
#include "UI/Widgets/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

DiagnosticsView::DiagnosticsView(SessionController &controller, QWidget *parent)
    : InfoSheet(QStringLiteral("运行状况"), QStringLiteral("stethoscope"), QSize(560, 460), parent,
                QStringLiteral("完成"), 12)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("diagnostics"));
    auto *exportButton = new QPushButton(QStringLiteral("导出报告…"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QPushButton::clicked, this, [this] { m_controller.exportDiagnostics(); });
    addHeaderButton(exportButton);
    auto *refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    connect(refreshButton, &QPushButton::clicked, this, &DiagnosticsView::refresh);
    addHeaderButton(refreshButton);
    // Left to right, as they stand.
    setTabOrder(exportButton, refreshButton);
    setTabOrder(refreshButton, closeButton());

    const QFont caption = Typography::font(Typography::Style::caption, Typography::Design::plain);
    auto *levelRow = new QWidget(this);
    levelRow->setObjectName(QStringLiteral("levelRow"));
    auto *row = new QHBoxLayout(levelRow);
    row->setContentsMargins(12, 0, 12, 10);
    row->setSpacing(8);
    auto *label = new SecondaryLabel(QStringLiteral("实时电平"), caption, levelRow);
    label->setWordWrap(false);
    m_meter = new LevelMeter(controller.levelDB(), 16, levelRow);
    m_meter->setObjectName(QStringLiteral("levelMeter"));
    m_level =
        new SecondaryLabel(QString(), Typography::font(Typography::Style::caption, Typography::Design::mono), levelRow);
    m_level->setObjectName(QStringLiteral("levelText"));
    m_level->setWordWrap(false);
    row->addWidget(label);
    row->addWidget(m_meter);
    row->addWidget(m_level);
    row->addStretch(1);
    addBelowHeader(levelRow);

    // Without a selection its "复制" takes the whole report: what a person reporting a fault wants.
    m_reportLabel = new CopyableLabel(Typography::font(Typography::Style::caption, Typography::Design::mono),
                                      contentLayout()->parentWidget());
    m_reportLabel->setObjectName(QStringLiteral("report"));
    scrollArea()->setAccessibleName(QStringLiteral("诊断报告"));
    contentLayout()->addWidget(m_reportLabel);
    contentLayout()->addStretch(1);

    // Only the meter and its text follow the level, about 15 times a second.
    connect(&controller, &SessionController::levelDBChanged, this, &DiagnosticsView::levelChanged);
    // Run once so the meter and its text show the current level before the first signal comes.
    levelChanged();
}

QString DiagnosticsView::levelText(float levelDB)
{
    // %.0f rounds to a whole number, so -89.6 gives "-90 dB".
    return QString::asprintf("%.0f dB", double(levelDB));
}

void DiagnosticsView::showEvent(QShowEvent *event)
{
    InfoSheet::showEvent(event);
    // One snapshot per opening; a closed sheet is deleted, so the next opening takes its own.
    if (!m_taken) {
        m_taken = true;
        refresh();
    }
}

void DiagnosticsView::refresh()
{
    // Kept in m_report for report() and shown as given.
    m_report = m_controller.diagnosticsReport();
    m_reportLabel->setText(m_report);
}

void DiagnosticsView::levelChanged()
{
    const float level = m_controller.levelDB();
    m_meter->setLevelDB(level);
    m_level->setText(levelText(level));
}
