#pragma once

#include <QWidget>

// "100% 本地 · 不联网" with a shield, in `accent` on an `accentSoft` capsule; not interactive.
class LocalBadge : public QWidget {
    Q_OBJECT

public:
    explicit LocalBadge(QWidget *parent = nullptr);

    static QString text();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
