#pragma once

#include "App/SaveDialog.h"

#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

// The save panel of exports: a non-modal file dialog over the open sheet, else over `parent`, that
// proposes a name in the Documents folder and asks before replacing a file. Answers once; closing
// it, also with its owner, is cancelling.
class FileSavePanel : public SaveDialog {
public:
    // `title` names what is saved ("导出" for the exports of a conversation).
    explicit FileSavePanel(QWidget *parent, QString title = QStringLiteral("存储"));
    ~FileSavePanel() override;

    void begin(const QString &suggestedName, std::function<void(std::optional<QString> path)> done) override;

    // The dialog while it is open (tests and automation find it by its object name "savePanel").
    QFileDialog *dialog() const;

private:
    void answer(std::optional<QString> path);

    QPointer<QWidget> m_parent;
    QString m_title;
    QPointer<QFileDialog> m_dialog;
    std::function<void(std::optional<QString>)> m_done;
    QMetaObject::Connection m_selected;
    QMetaObject::Connection m_rejected;
    QMetaObject::Connection m_destroyed;
};
