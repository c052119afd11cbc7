#pragma once

#include <QWidget>

// One tip of the readiness page: a 5 px `accent` dot, then the text in `muted`.
class TipLine : public QWidget {
    Q_OBJECT

public:
    explicit TipLine(const QString &text, QWidget *parent = nullptr);
};
