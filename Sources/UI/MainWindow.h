#pragma once

#include <QMainWindow>

// The main window "闻澜".
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
};
