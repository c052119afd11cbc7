#pragma once

#include "UI/Theme/Palette.h"
#include "UI/Widgets/Transition.h"

#include <QAbstractButton>
#include <QFont>

#include <memory>
#include <optional>

// A plain button drawn as a symbol and a title on a capsule: the toolbar's capsule buttons
// (filled `accent` with white, or soft `accentSoft` with `accent`) and its source pills. It sizes
// itself to its content and repaints in the current appearance.
class CapsuleButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        int iconSize = 11;
        QFont font;
        int spacing = 5;
        int paddingH = 14;
        int paddingV = 7;
        std::optional<Palette::Role> background; // none: no capsule
        Palette::Role foreground = Palette::Role::accent;
        qreal backgroundOpacity = 1.0;
    };

    // The capsule button of the toolbar: symbol 11 semibold, title 13 semibold rounded.
    static Look capsuleLook(bool filled);
    // The source pill: symbol 10, title 12 rounded, selected on `accentSoft` in `accent`.
    static Look pillLook(bool selected);

    CapsuleButton(const QString &title, const QString &symbol, const Look &look, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    const Look &look() const { return m_look; }
    void setLook(const Look &look);
    // The same, fading from the look of the moment over `seconds` with an ease-out curve.
    void setLook(const Look &look, double seconds);
    // Shown at this opacity (a disabled group is drawn at 0.5 by its host).
    void setContentOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLook(QPainter &painter, const Look &look, qreal opacity) const;

    QString m_symbol;
    Look m_look;
    Look m_previous;
    std::unique_ptr<Transition> m_fade;
    qreal m_opacity = 1.0;
};
