#pragma once

#include "UI/Theme/Palette.h"

#include <QFont>
#include <QTextEdit>

#include <optional>

// Selectable, wrapping plain text with one optional emphasised stretch (another font and colour),
// as tall as its text at its width. The text goes into the document as plain characters, so text
// that looks like markup shows as it is, and a selection copies as plain text.
class SentenceText : public QTextEdit {
    Q_OBJECT

public:
    struct Emphasis {
        qsizetype start = 0;
        qsizetype length = 0;
        QFont font;
        Palette::Role role = Palette::Role::accent;
    };

    SentenceText(const QFont &font, Palette::Role role, QWidget *parent = nullptr);

    void setSentence(const QString &text, std::optional<Emphasis> emphasis = std::nullopt);
    QString sentence() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    // Copying and dragging give the selected characters alone, without the fonts and colours.
    QMimeData *createMimeDataFromSelection() const override;

private:
    void render();

    QFont m_font;
    Palette::Role m_role;
    QString m_text;
    std::optional<Emphasis> m_emphasis;
};
