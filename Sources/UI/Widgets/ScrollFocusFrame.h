#pragma once

#include <QWidget>

class QAbstractScrollArea;

// The keyboard's focus frame (FocusFrame) around a scroll area that is a Tab stop of its own, so
// the arrows and Page Down scroll it: its viewport covers whatever the area paints itself, so the
// frame is drawn by this child above them, which lets every click through.
class ScrollFocusFrame : public QWidget {
    Q_OBJECT

public:
    explicit ScrollFocusFrame(QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractScrollArea *m_area;
};
