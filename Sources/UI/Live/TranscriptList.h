#pragma once

#include "UI/Widgets/CapsuleButton.h"
#include "UI/Widgets/Transition.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

class ContentView;
class LiveEmptyPlaceholder;
class SessionController;
class TranscriptModel;
class TranscriptRowPainter;

// The live transcript of the running conversation in the main window's middle
// area: painted rows of every final line, then one partial row per channel with
// unfinished text, or the placeholder while nothing has been heard. It follows
// the newest line while the view is at the bottom; scrolled away, it stops and
// offers "回到最新". Following and the text scale are the window's
// (ContentView::autoFollow, "mainFontScale"). Rows can be selected and copied
// with Ctrl+C.
class TranscriptList : public QListView {
    Q_OBJECT

public:
    TranscriptList(ContentView &content, SessionController &controller, QWidget *parent = nullptr);
    ~TranscriptList() override;

    TranscriptModel *rows() const { return m_model; }
    TranscriptRowPainter *rowPainter() const { return m_painter; }
    CapsuleButton *jumpButton() const { return m_jump; }
    LiveEmptyPlaceholder *emptyPlaceholder() const { return m_placeholder; }
    // The factor the text styles get from the font setting.
    double textScale() const;

    // Scrolls to the newest line when following; nothing otherwise.
    void scrollToBottomIfFollowing();

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void resizeEvent(QResizeEvent *event) override;
    // The capsule stands outside the list: it follows the list's place and showing.
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void syncSegments();
    void syncVolatiles();
    void updatePlaceholder();
    void applyFontScale();
    void updateWidth();
    void rangeChanged();
    void reconsiderFollowing();
    void setAutoFollow(bool value);
    void jumpToLatest();
    void placeOverlays();
    void reconsiderTicking();
    void repaintMovingRows();
    void reconsiderFading();
    void repaintFadingRows();
    void followToBottom();
    void stepScroll();
    void placeJump();
    void copySelection();
    int laidOutHeight(int row) const;

    ContentView &m_content;
    SessionController &m_controller;
    TranscriptModel *m_model;
    TranscriptRowPainter *m_painter;
    LiveEmptyPlaceholder *m_placeholder;
    QPointer<CapsuleButton> m_jump; // the content's child, gone with the list or the content
    // The row the keyboard was on when the focus left the list; it is current again on return.
    QPersistentModelIndex m_keyboardRow;
    bool m_ticking = false;
    bool m_fading = false;
    // Following eases to the bottom (0.15 s, ease-out); its progress, from this scroll value.
    Transition m_scroll;
    int m_scrollFrom = 0;
    // "回到最新" moves in from the bottom edge and fades in (0.2 s, ease-in-out), and back.
    Transition m_jumpShown;
};
