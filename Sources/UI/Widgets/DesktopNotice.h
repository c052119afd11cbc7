#pragma once

#include <QDialog>
#include <QStringList>

class QVBoxLayout;

// A small window for what the desktop could not show: each entry a sentence that names the
// missing program, or a file that could not be saved, and, where there is one, the file's path or
// the address in a field to select and copy. Not modal; it closes with "好" and is then deleted.
class DesktopNotice : public QDialog {
    Q_OBJECT

public:
    static constexpr auto windowName = "没有找到需要的程序";
    static constexpr auto unsavedWindowName = "文件没有保存";

    explicit DesktopNotice(QWidget *parent = nullptr, const QString &title = QString::fromUtf8(windowName));

    // One more entry; `copyable` may be empty. `copyableName` says what it is ("邮件地址"): a screen
    // reader reads the field by it and its button as 复制 with it, told apart from another entry's.
    void add(const QString &message, const QString &copyable, const QString &copyableName);
    QStringList messages() const { return m_messages; }
    QStringList copyables() const { return m_copyables; }

private:
    QVBoxLayout *m_entries;
    QStringList m_messages;
    QStringList m_copyables;
};
