#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/ConversationExport.h"
#include "UI/Widgets/SheetDialog.h"

#include <QPointer>
#include <QUuid>

#include <optional>

class DesktopLinks;
class HistoryStore;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class RecordDetail;

// The history sheet: a searchable list of the saved conversations on the left
// and the chosen one's lines on the right (the newest of the list while nothing
// matching is chosen).
class HistoryView : public SheetDialog {
    Q_OBJECT

public:
    HistoryView(HistoryStore &history, DesktopLinks &desktop, QWidget *parent = nullptr);
    ~HistoryView() override;

    void setSaveDialogFactory(ConversationExport::DialogFactory factory) { m_dialogs = std::move(factory); }

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    std::optional<QUuid> selection() const { return m_selection; }
    void select(const QUuid &id);
    QList<SessionRecord> filtered() const;
    // The record the detail pane shows, if any.
    std::optional<SessionRecord> shown() const;
    RecordDetail *detail() const;
    QListWidget *list() const { return m_list; }

private:
    void rebuildList();
    void applyFilter();
    void updateDetail();

    HistoryStore &m_history;
    DesktopLinks &m_desktop;
    ConversationExport::DialogFactory m_dialogs;
    QString m_query;
    std::optional<QUuid> m_selection;

    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_pane = nullptr;
    QWidget *m_empty = nullptr;
    QPointer<RecordDetail> m_detail;
};
