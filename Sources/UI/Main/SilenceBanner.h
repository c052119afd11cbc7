#pragma once

#include <QWidget>

class ElidedLabel;

// The silence hint under the toolbar (and under the alert): an ear and the hint in `muted` on
// `accentSoft` at 0.35. No button: it goes when the controller clears the hint.
class SilenceBanner : public QWidget {
    Q_OBJECT

public:
    explicit SilenceBanner(QWidget *parent = nullptr);

    void setHint(const QString &hint);
    QString hint() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_hint;
};
