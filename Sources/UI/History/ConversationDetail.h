#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/ConversationExport.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CapsuleButton;
class DesktopLinks;
class HistoryStore;
class IconButton;
class LocalModelProbe;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SummaryTab;
class VocabStore;

// One saved conversation in place of the list: a header (back, title and
// summary line, the three tabs, copy, export, delete) over the read-back lines,
// the review rows or the summary tab. The playback bar and the review rows are
// plugged in from outside (setPlaybackBar, setPlayback, setReviewRowFactory);
// until they are, their slots stay empty.
class ConversationDetail : public QWidget {
    Q_OBJECT

public:
    enum class Tab { readback, review, summary };
    static QString label(Tab tab); // "回看", "复习", "整理"

    // The audio player of the conversation, driven by the detail: `load` once
    // when it first shows (when the record has a map of recordings), `seek` from
    // a line's replay button, `stop` when it is hidden or goes away.
    struct Playback {
        std::function<void(const QMap<QString, QString> &audioFiles)> load;
        std::function<void(double time, std::optional<QString> channel)> seek;
        std::function<void()> stop;
    };
    // One review row: the line, the conversation's title, the vocabulary book and
    // the set of revealed translations that the detail keeps for its lifetime.
    using ReviewRowFactory = std::function<QWidget *(const Segment &segment, const QString &recordTitle,
                                                     VocabStore *vocab, QSet<QUuid> *revealed)>;

    ConversationDetail(const SessionRecord &record, HistoryStore &history, VocabStore *vocab, bool startInReview,
                       const QString &startTab, DesktopLinks &desktop, std::function<void()> onBack,
                       QWidget *parent = nullptr);
    ~ConversationDetail() override;

    // The slots.
    void setPlaybackBar(QWidget *bar);
    void setPlayback(Playback playback);
    void setReviewRowFactory(ReviewRowFactory factory);
    void setSaveDialogFactory(ConversationExport::DialogFactory factory);
    void setModelProbe(LocalModelProbe *probe);

    const SessionRecord &record() const { return m_record; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QSet<QUuid> &revealed() { return m_revealed; }
    bool hasAudio() const;

    void exportAs(const QString &extension);
    void copyConversation();
    void deleteConversation();
    // The menu of one line's text (the caller owns it).
    QMenu *lineMenu(const Segment &segment, QWidget *parent = nullptr);
    // What a line's menu copies: the Chinese-spoken text alone, else English,
    // "\n" and Chinese.
    static QString lineCopyText(const Segment &segment);

    QWidget *playbackSlot() const { return m_playbackSlot; }
    QMenu *exportMenu() const { return m_exportMenu; }
    SummaryTab *summaryTab() const { return m_summary; }
    // The line blocks of a tab built so far.
    QList<QWidget *> lineBlocks(Tab tab) const;
    // Builds whatever is still waiting (tests, benchmarks).
    void finishBuilding();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct LineList {
        QScrollArea *scroll = nullptr;
        QVBoxLayout *column = nullptr;
        QList<QWidget *> blocks;
        bool review = false;
    };
    QWidget *buildHeader();
    void buildLineList(LineList &list, bool review);
    void buildMoreLines(LineList &list, qsizetype count);
    void scheduleMoreLines(LineList &list);
    QWidget *lineBlock(const Segment &segment, bool review, QWidget *parent);
    QWidget *lineText(const Segment &segment, bool review, QWidget *parent);
    void updatePlaybackSlot();
    void updateTabButtons();
    void showContent();

    SessionRecord m_record;
    HistoryStore &m_history;
    QPointer<VocabStore> m_vocab;
    bool m_startInReview;
    QString m_startTab;
    DesktopLinks &m_desktop;
    std::function<void()> m_onBack;
    ConversationExport::DialogFactory m_dialogs;
    LocalModelProbe *m_probe = nullptr;
    Playback m_playback;
    ReviewRowFactory m_reviewRows;

    Tab m_tab = Tab::readback;
    QSet<QUuid> m_revealed;
    bool m_appeared = false;

    QWidget *m_header = nullptr;
    QList<CapsuleButton *> m_tabButtons;
    QMenu *m_exportMenu = nullptr;
    QWidget *m_playbackSlot = nullptr;
    QWidget *m_playbackBar = nullptr;
    QStackedWidget *m_content = nullptr;
    LineList m_readback;
    LineList m_review;
    SummaryTab *m_summary = nullptr;
};
