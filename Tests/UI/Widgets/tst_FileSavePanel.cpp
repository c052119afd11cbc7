/*
 * Opens the save panel over a temporary folder that holds one 13-byte file, then reads the panel's
 * own file list back through its tree view's model, unwrapping a proxy if there is one. After
 * AppLanguage::install, the size and date cells must read as a Simplified Chinese locale formats
 * them.
 */
#include "UI/AppLanguage.h"
#include "UI/Widgets/FileSavePanel.h"

#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The save panel's file list as it is shown: sizes and dates in Chinese, also where the session's
// locale is C or English (the suites run under C).
class TestFileSavePanel : public QObject {
    Q_OBJECT

private slots:
    void sizesAndDatesInChinese()
    {
        AppLanguage::install(*QCoreApplication::instance());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notes.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text is 13 characters long. That is the size the list must show before the
            // columns are compared.
            file.write("thirteen byte");
        }
        QWidget owner;
        FileSavePanel panel(&owner);
        // The test asks for the dialog only after begin. The callback ignores the outcome because
        // the panel is rejected at the end.
        panel.begin(QStringLiteral("x.md"), [](const std::optional<QString> &) {});
        QFileDialog *dialog = panel.dialog();
        QVERIFY(dialog);
        dialog->setDirectory(folder.path());
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *shown = view->model();
        auto *proxy = qobject_cast<QAbstractProxyModel *>(shown);
        // The view's model may be a proxy over the file system model. In that case its source is
        // the model the index is looked up in.
        auto *files = qobject_cast<QFileSystemModel *>(proxy ? proxy->sourceModel() : shown);
        QVERIFY(files);
        // QFileSystemModel fills its rows in the background, so this waits until the file is
        // listed with its 13 bytes.
        QTRY_COMPARE(files->size(files->index(path)), 13);
        // An index from the file system model must be mapped into the proxy before reading what
        // the view shows.
        const QModelIndex name = proxy ? proxy->mapFromSource(files->index(path)) : files->index(path);
        const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        // In QFileSystemModel's column order, column 1 is the size and column 3 the date modified.
        QCOMPARE(name.siblingAtColumn(1).data().toString(), chinese.formattedDataSize(13));
        QCOMPARE(name.siblingAtColumn(3).data().toString(),
                 chinese.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat));
        dialog->reject();
    }
};

QTEST_MAIN(TestFileSavePanel)
#include "tst_FileSavePanel.moc"
