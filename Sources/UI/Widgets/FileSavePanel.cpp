#include "UI/Widgets/FileSavePanel.h"

#include "UI/Widgets/LocalisedFileModel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

FileSavePanel::FileSavePanel(QWidget *parent, QString title) : m_parent(parent), m_title(std::move(title))
{
}

FileSavePanel::~FileSavePanel()
{
    QObject::disconnect(m_selected);
    QObject::disconnect(m_rejected);
    QObject::disconnect(m_destroyed);
    if (m_dialog)
        m_dialog->deleteLater();
}

QFileDialog *FileSavePanel::dialog() const
{
    return m_dialog;
}

void FileSavePanel::begin(const QString &suggestedName, std::function<void(std::optional<QString> path)> done)
{
    m_done = std::move(done);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // Over the sheet that asked when there is one: a window-modal sheet blocks its window's other
    // children, so a panel over the main window could not be used.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = m_parent;
    auto *dialog = new QFileDialog(owner, m_title, folder);
    dialog->setObjectName(QStringLiteral("savePanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::NonModal);
    // Sizes and dates in Chinese whatever the session's locale (Qt's own dialog; a desktop's
    // dialog follows the desktop).
    dialog->setProxyModel(new LocalisedFileModel(dialog));
    dialog->selectFile(suggestedName);
    m_dialog = dialog;
    m_selected =
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this](const QString &path) { answer(path); });
    m_rejected = QObject::connect(dialog, &QFileDialog::rejected, dialog, [this] { answer(std::nullopt); });
    // Closed with its owner: that is cancelling too.
    m_destroyed = QObject::connect(dialog, &QObject::destroyed, [this] {
        // Half destroyed already: never read it as a file dialog again.
        m_dialog.clear();
        answer(std::nullopt);
    });
    dialog->show();
}

void FileSavePanel::answer(std::optional<QString> path)
{
    // One answer only. The handler may hold the last reference to this panel: take it out first.
    QObject::disconnect(m_selected);
    QObject::disconnect(m_rejected);
    QObject::disconnect(m_destroyed);
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(path));
}
