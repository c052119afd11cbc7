#pragma once

#include <QWidget>

// The onboarding's first page: the mascot, the name, what the application does and three facts.
class WelcomePage : public QWidget {
    Q_OBJECT

public:
    explicit WelcomePage(QWidget *parent = nullptr);
};
