#pragma once

#include "UI/Widgets/SheetDialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame of the usage guide, the privacy policy and the diagnostics panel: a header with the
// titled symbol and the closing button (the Return button), a divider, and the content in a
// scroll area with visible indicators.
class InfoSheet : public SheetDialog {
    Q_OBJECT

public:
    // The content is padded `contentPadding` on every side.
    InfoSheet(const QString &title, const QString &symbol, QSize size, QWidget *parent,
              const QString &closeText = QStringLiteral("关闭"), int contentPadding = 16);

    QScrollArea *scrollArea() const { return m_scroll; }
    QPushButton *closeButton() const { return m_close; }

protected:
    // Where the content goes.
    QVBoxLayout *contentLayout() const { return m_content; }
    // A header button, left of the closing button.
    void addHeaderButton(QPushButton *button);
    // A row between the header and the divider.
    void addBelowHeader(QWidget *row);
    void changeEvent(QEvent *event) override;

private:
    void applySymbol();

    QString m_symbol;
    QVBoxLayout *m_column;
    QHBoxLayout *m_header;
    QLabel *m_icon;
    QPushButton *m_close;
    QScrollArea *m_scroll;
    QVBoxLayout *m_content;
};
