/*
 * Opens a non-modal save dialog that deletes itself on close and reports the outcome through the
 * `done` callback at most once.
 */
#include "UI/History/FileSaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

FileSaveDialog::FileSaveDialog(QWidget *parent) : m_parent(parent)
{
}

FileSaveDialog::~FileSaveDialog() = default;

void FileSaveDialog::begin(const QString &suggestedName, std::function<void(std::optional<QString> path)> done)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no Documents folder is known or it does not exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    auto *dialog = new QFileDialog(m_parent, QStringLiteral("导出"), folder);
    dialog->setObjectName(QStringLiteral("exportSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::NonModal);
    dialog->selectFile(QDir(folder).filePath(suggestedName));
    // The dialog deletes itself on close, which also clears the `QPointer` in `m_dialog`.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    // Answers once: the chosen file, or nothing for any other way of closing.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        if (!*answer)
            return;
        const QStringList files = dialog->selectedFiles();
        // The callback is taken out and cleared before it runs, so a second `finished` signal
        // finds it empty and does nothing.
        auto reply = std::move(*answer);
        *answer = nullptr;
        if (result == QDialog::Accepted && !files.isEmpty())
            reply(files.first());
        else
            reply(std::nullopt);
    });
    dialog->show();
}
