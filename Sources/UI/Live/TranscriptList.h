#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class CapsuleButton;
class ContentView;
class LiveEmptyPlaceholder;
class QScrollArea;
class QVBoxLayout;
class SegmentRow;
class SessionController;
class VolatileRow;

// The live transcript of the running conversation in the main window's middle
// area: a centred column at most 640 wide of final rows, then one partial row
// per channel with unfinished text, or the placeholder while nothing has been
// heard. It follows the newest line while the view is at the bottom; scrolled
// away, it stops and offers "回到最新". Following and the text scale are the
// window's (ContentView::autoFollow, "mainFontScale").
class TranscriptList : public QWidget {
    Q_OBJECT

public:
    TranscriptList(ContentView &content, SessionController &controller, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    CapsuleButton *jumpButton() const { return m_jump; }
    LiveEmptyPlaceholder *emptyPlaceholder() const { return m_placeholder; }
    const QList<SegmentRow *> &segmentRows() const { return m_segmentRows; }
    const QList<VolatileRow *> &volatileRows() const { return m_volatileRows; }
    // The factor the text styles get from the font setting.
    double textScale() const { return m_textScale; }

    // Scrolls to the newest line when following; nothing otherwise.
    void scrollToBottomIfFollowing();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncSegments();
    void syncVolatiles();
    void updatePlaceholder();
    void applyFontScale();
    void rangeChanged();
    void reconsiderFollowing();
    void setAutoFollow(bool value);
    void jumpToLatest();
    void placeJumpButton();
    void scrollToBottom();

    ContentView &m_content;
    SessionController &m_controller;
    double m_textScale = 1.0;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
    LiveEmptyPlaceholder *m_placeholder;
    QList<SegmentRow *> m_segmentRows;
    QList<VolatileRow *> m_volatileRows;
    CapsuleButton *m_jump;
};
