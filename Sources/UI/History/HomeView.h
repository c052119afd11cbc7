#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/ConversationExport.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CapsuleButton;
class ConversationDetail;
class DesktopLinks;
class HistoryStore;
class HomeCardList;
class LocalModelProbe;
class MascotView;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedLayout;
class SessionController;
class Settings;

// The main window's content while idle: the saved conversations newest first,
// with search, a select mode that copies several conversations, a context menu
// per card, the empty state, and the detail of an opened conversation in place
// of the list. It follows the store's changes (also records that arrive after
// it was built) and opens the newest conversation when the controller asks for
// it.
class HomeView : public QWidget {
    Q_OBJECT

public:
    HomeView(SessionController &controller, Settings &settings, DesktopLinks &desktop, QWidget *parent = nullptr);
    ~HomeView() override;

    // Where exports are saved (a file dialog unless set) and how the summary tab
    // asks for the local model (unless set, the translation settings' server).
    void setSaveDialogFactory(ConversationExport::DialogFactory factory);
    void setModelProbe(LocalModelProbe *probe);
    // Runs on every detail just built, before it shows: the playback bar and the
    // review rows plug in here.
    void setDetailSetup(std::function<void(ConversationDetail &)> setup);

    // View state.
    const std::optional<SessionRecord> &selected() const { return m_selected; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool openInReview() const { return m_openInReview; }
    QString openTab() const { return m_openTab; }
    bool selectMode() const { return m_selectMode; }
    const QSet<QUuid> &checkedIDs() const { return m_checkedIDs; }

    QList<SessionRecord> filtered() const;
    // A tap on a card: toggles its check in select mode, else opens it.
    void tap(const QUuid &id);
    void copyChecked();
    void copy(const QList<SessionRecord> &records);
    // The context menu of a card (the caller owns it).
    QMenu *contextMenu(const SessionRecord &record, QWidget *parent = nullptr);

    ConversationDetail *detail() const;
    // The cards of the conversations listed now.
    HomeCardList *cardList() const { return m_cards; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildEmptyState();
    QWidget *buildList();
    void syncRows();
    void applyFilter();
    void updateHeader();
    void updateChecks();
    void setSelectMode(bool on, QSet<QUuid> checked = {});
    void openDetail(const SessionRecord &record);
    void closeDetail();
    void back();
    void leaveDetail();
    // A conversation starts: the list drops its search, select mode and open detail, so that it
    // comes back plain, with the new conversation on top, when the session is idle again.
    void startAfresh();
    void reviewRequested();
    void openRequested();
    void showContextMenu(const QUuid &id, const QPoint &globalPos);

    SessionController &m_controller;
    HistoryStore &m_history;
    DesktopLinks &m_desktop;
    ConversationExport::DialogFactory m_dialogs;
    LocalModelProbe *m_probe = nullptr;
    std::unique_ptr<LocalModelProbe> m_ownProbe;
    std::function<void(ConversationDetail &)> m_detailSetup;

    std::optional<SessionRecord> m_selected;
    QString m_query;
    bool m_openInReview = false;
    QString m_openTab = QStringLiteral("readback");
    bool m_selectMode = false;
    QSet<QUuid> m_checkedIDs;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_listScreen = nullptr;
    QStackedLayout *m_listPages = nullptr;
    QWidget *m_emptyState = nullptr;
    MascotView *m_mascot = nullptr;
    QWidget *m_list = nullptr;
    CapsuleButton *m_selectButton = nullptr;
    QLineEdit *m_searchField = nullptr;
    CapsuleButton *m_selectAllButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    CapsuleButton *m_doneButton = nullptr;
    HomeCardList *m_cards = nullptr;
    // The store's conversations, in its order, as the list last saw them.
    QList<QUuid> m_storeOrder;
    QPointer<ConversationDetail> m_detail;
};
