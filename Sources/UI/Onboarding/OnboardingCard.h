#pragma once

#include <QWidget>

class RoleLabel;
class QHBoxLayout;
class QVBoxLayout;
class StatusPill;

// A card of the onboarding: `surface` in a rectangle with corners of 12, outlined 1 px in
// `hairline`, or in green at 0.35 once its item is done. Its content goes into `body()`, 14 in.
class OnboardingCard : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingCard(QWidget *parent = nullptr);

    bool done() const { return m_done; }
    void setDone(bool done);

protected:
    QVBoxLayout *body() const { return m_body; }
    // The card's top row: the symbol's tile, then the title with `pill` beside it over `detail`
    // (caption, `muted`). The caller adds the action at the row's end.
    QHBoxLayout *addHeading(const QString &symbol, const QString &title, StatusPill *pill, RoleLabel *detail);
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
    bool m_done = false;
};
