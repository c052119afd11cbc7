#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/ConversationExport.h"

#include <QWidget>

class DesktopLinks;
class HistoryStore;
class LineListView;
class QMenu;

// The history sheet's right-hand pane: one conversation's lines in the system's
// look (a painted list), with an export menu and a delete button. No tabs, tags,
// playback or line menus; selected lines copy with Ctrl+C.
class RecordDetail : public QWidget {
    Q_OBJECT

public:
    enum class Format { markdown, plainText, subtitles };
    static QString extension(Format format); // "md", "txt", "srt"

    RecordDetail(const SessionRecord &record, HistoryStore &history, DesktopLinks &desktop,
                 ConversationExport::DialogFactory dialogs, QWidget *parent = nullptr);

    const SessionRecord &record() const { return m_record; }
    void exportAs(Format format);
    void deleteRecord();
    QMenu *exportMenu() const { return m_exportMenu; }
    LineListView *lines() const { return m_lines; }

private:
    SessionRecord m_record;
    HistoryStore &m_history;
    DesktopLinks &m_desktop;
    ConversationExport::DialogFactory m_dialogs;
    QMenu *m_exportMenu = nullptr;
    LineListView *m_lines = nullptr;
};
