#pragma once

#include "App/SaveDialog.h"

#include <QPointer>

class QFileDialog;
class QWidget;

// The save panel on this desktop: a non-modal file dialog that accepts a save,
// proposes the name and starts in the Documents folder.
class FileSaveDialog final : public SaveDialog {
public:
    explicit FileSaveDialog(QWidget *parent);
    ~FileSaveDialog() override;

    void begin(const QString &suggestedName, std::function<void(std::optional<QString> path)> done) override;

private:
    QPointer<QWidget> m_parent;
    QPointer<QFileDialog> m_dialog;
};
