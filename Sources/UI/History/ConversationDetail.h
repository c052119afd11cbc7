#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/ConversationExport.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CapsuleButton;
class CollectedWords;
class DesktopLinks;
class HistoryStore;
class IconButton;
class LineListView;
class LocalModelProbe;
class QMenu;
class QStackedWidget;
class RevealedLines;
class SummaryTab;
class VocabStore;

// One saved conversation in place of the list: a header (back, title and
// summary line, the three tabs, copy, export, delete) over the read-back lines,
// the review rows or the summary tab. The lines are painted lists, so a long
// conversation costs what is on screen. The playback bar is plugged in from
// outside (setPlaybackBar, setPlayback); until it is, its slot stays empty.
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
    using Pronounce = std::function<void(const QString &)>;

    ConversationDetail(const SessionRecord &record, HistoryStore &history, VocabStore *vocab, bool startInReview,
                       const QString &startTab, DesktopLinks &desktop, std::function<void()> onBack,
                       QWidget *parent = nullptr);
    ~ConversationDetail() override;

    // The slots.
    void setPlaybackBar(QWidget *bar);
    void setPlayback(Playback playback);
    // What reads a review line aloud (the shared pronouncer unless a test gives another).
    void setPronounce(Pronounce pronounce);
    void setSaveDialogFactory(ConversationExport::DialogFactory factory);
    void setModelProbe(LocalModelProbe *probe);

    const SessionRecord &record() const { return m_record; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    // Gives the keyboard to the first control of the header (历史).
    void focusFirst();
    // The review tab's revealed lines and collected words, kept while the detail lives (no words
    // without a vocabulary book).
    RevealedLines *revealedLines() const { return m_revealed; }
    CollectedWords *collectedWords() const { return m_words; }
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
    // The list of a tab's lines; the review tab's is made on its first visit.
    LineListView *lines(Tab tab) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *buildHeader();
    LineListView *buildLines(bool review);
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
    Pronounce m_pronounce;

    Tab m_tab = Tab::readback;
    RevealedLines *m_revealed = nullptr;
    CollectedWords *m_words = nullptr;
    bool m_appeared = false;

    QWidget *m_header = nullptr;
    CapsuleButton *m_back = nullptr;
    QList<CapsuleButton *> m_tabButtons;
    QMenu *m_exportMenu = nullptr;
    QWidget *m_playbackSlot = nullptr;
    QWidget *m_playbackBar = nullptr;
    QStackedWidget *m_content = nullptr;
    LineListView *m_readback = nullptr;
    LineListView *m_review = nullptr;
    SummaryTab *m_summary = nullptr;
};
