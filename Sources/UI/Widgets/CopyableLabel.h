#pragma once

#include <QLabel>

// Plain, wrapping text that a person selects with the mouse and copies as plain text alone: Ctrl+C
// and the menu's 复制 give the characters, without the HTML, ODF and Markdown that a label's own
// copy adds, so nothing pasted elsewhere carries the window's fonts and colours. The menu (复制,
// 全选) is in Chinese; without a selection its 复制 takes the whole text.
class CopyableLabel : public QLabel {
    Q_OBJECT

public:
    CopyableLabel(const QFont &font, QWidget *parent = nullptr);

    // The selected characters, lines parted by "\n".
    QString selectedPlainText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
