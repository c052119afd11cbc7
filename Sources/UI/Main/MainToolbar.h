#pragma once

#include "Model/AudioSource.h"

#include <QMap>
#include <QWidget>

class CapsuleButton;
class ElidedLabel;
class IconButton;
class QMenu;
class QPushButton;
class SessionController;
class Spinner;
class ThinBar;

// The main window's toolbar: the source pills, the main button (新对话 / spinner / 暂停 / 继续)
// with 结束, the download progress or status text, the scene menu and the four tool icons.
// Children carry the names the tests and automation look for.
class MainToolbar : public QWidget {
    Q_OBJECT

public:
    explicit MainToolbar(SessionController &controller, QWidget *parent = nullptr);

    CapsuleButton *sourcePill(AudioSource source) const { return m_pills.value(source); }
    CapsuleButton *mainButton() const { return m_mainButton; }
    QPushButton *endButton() const { return m_endButton; }
    QWidget *spinner() const;
    QMenu *sceneMenu() const { return m_sceneMenu; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateState();
    void updateSource();
    void updateStatus();
    void updateOverlay();

    SessionController &m_controller;
    QWidget *m_pillGroup;
    QMap<AudioSource, CapsuleButton *> m_pills;
    CapsuleButton *m_mainButton;
    QPushButton *m_endButton;
    Spinner *m_spinner;
    ThinBar *m_progress;
    ElidedLabel *m_status;
    IconButton *m_sceneButton;
    QMenu *m_sceneMenu;
    IconButton *m_overlayButton;
};
