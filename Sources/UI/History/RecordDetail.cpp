/*
 * Builds the history pane for one stored conversation: a header with the title, a subtitle, an
 * export menu and a delete button over a divider, then the conversation's segments in a painted
 * line list. The record is copied at construction, so export and delete both act on that copy. The
 * history store and desktop links are held by reference and must outlive the pane. Each export
 * menu item calls exportAs with its format, which turns it into a file extension and hands the
 * rest to ConversationExport::run, while the delete button passes the copy to the store's remove.
 */
#include "UI/History/RecordDetail.h"

#include "Model/HistoryStore.h"
#include "UI/History/ConversationText.h"
#include "UI/History/LineListView.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/Divider.h"
#include "UI/Widgets/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two kinds of label: a secondary one is a SecondaryLabel kept to a single line; the other is a
// QLabel forced to plain text, so a title holding tags or entities shows exactly as typed.
QLabel *plainLabel(const QString &text, const QFont &font, bool secondary, QWidget *parent)
{
    if (secondary) {
        auto *label = new SecondaryLabel(text, font, parent);
        label->setWordWrap(false);
        return label;
    }
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

} // namespace

// plainText breaks out to the shared return, so both it and any value outside the named
// enumerators give "txt".
QString RecordDetail::extension(Format format)
{
    switch (format) {
    case Format::markdown: return QStringLiteral("md");
    case Format::subtitles: return QStringLiteral("srt");
    case Format::plainText: break;
    }
    return QStringLiteral("txt");
}

RecordDetail::RecordDetail(const SessionRecord &record, HistoryStore &history, DesktopLinks &desktop,
                           ConversationExport::DialogFactory dialogs, QWidget *parent)
    : QWidget(parent), m_record(record), m_history(history), m_desktop(desktop), m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("recordDetail"));
    using Typography::Design;
    using Typography::Style;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(record.title, Typography::font(Style::headline, Design::plain), false, this);
    title->setObjectName(QStringLiteral("recordTitle"));
    // The title may wrap over several lines; the subtitle, built as a secondary label, stays on
    // one.
    title->setWordWrap(true);
    titles->addWidget(title);
    QLabel *subtitle = plainLabel(ConversationText::recordSubtitle(record),
                                  Typography::font(Style::caption, Design::plain), true, this);
    subtitle->setObjectName(QStringLiteral("recordSubtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);

    auto *exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setText(QStringLiteral("导出"));
    // A click opens the menu at once, with no press-and-hold needed.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportMenu = new QMenu(exportButton);
    m_exportMenu->setObjectName(QStringLiteral("exportMenu"));
    // Each action uses this as its context object, so the connection goes away with the pane.
    m_exportMenu->addAction(QStringLiteral("Markdown (.md)"), this, [this] { exportAs(Format::markdown); });
    m_exportMenu->addAction(QStringLiteral("纯文本 (.txt)"), this, [this] { exportAs(Format::plainText); });
    m_exportMenu->addAction(QStringLiteral("字幕 (.srt 双语)"), this, [this] { exportAs(Format::subtitles); });
    exportButton->setMenu(m_exportMenu);
    header->addWidget(exportButton);
    auto *remove = new QPushButton(this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setAccessibleName(QStringLiteral("删除"));
    // The icon is drawn once here, at the screen scale the pane has at construction.
    remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x2f), 14, devicePixelRatioF())));
    // Keeps delete from becoming the default button that Enter presses when the pane sits in a
    // dialog.
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, &RecordDetail::deleteRecord);
    header->addWidget(remove);
    layout->addLayout(header);

    auto *divider = new Divider(this);
    divider->setObjectName(QStringLiteral("divider"));
    layout->addWidget(divider);

    // The lines, painted: a long conversation costs what is on screen.
    m_lines = new LineListView(LineRowPainter::Look::record, this);
    m_lines->setAccessibleName(QStringLiteral("对话内容"));
    m_lines->setObjectName(QStringLiteral("recordLines"));
    // The lines are set once, from the record as it was at construction; nothing here refreshes
    // them later.
    m_lines->setLines(record.segments);
    layout->addWidget(m_lines, 1);
}

void RecordDetail::exportAs(Format format)
{
    // Only the extension string reaches the export; the Format itself goes no further.
    ConversationExport::run(m_record, extension(format), m_dialogs, m_desktop);
}

void RecordDetail::deleteRecord()
{
    // This only asks the store to remove the copied record; the pane itself is left as it is.
    m_history.remove(m_record);
}
