#pragma once

#include <QWidget>

// A small tag (channel, speaker, "中文"): 10 px medium rounded text in `accent`, padded 6 by 2,
// on an `accentSoft` capsule.
class Chip : public QWidget {
    Q_OBJECT

public:
    explicit Chip(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
