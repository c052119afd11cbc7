// The application speaks Chinese whatever the system's language: Qt's own texts and the dates.

#include "UI/AppLanguage.h"
#include "UI/History/ConversationText.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimeZone>
#include <QtTest>

#include <memory>

class TestAppLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As under LANG=C.
        QLocale::setDefault(QLocale::c());
        // Installed after the default locale is set to C, so any Chinese text below has to come
        // from the install.
        AppLanguage::install(*QCoreApplication::instance());
    }

    void qtsOwnTextsAreChinese()
    {
        QLineEdit field;
        field.setText(QStringLiteral("hello"));
        // The menu returned by createStandardContextMenu belongs to the caller. unique_ptr deletes
        // it.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        // The standard Select All and Paste actions must be listed under their Chinese names.
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QStringLiteral("全选")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QStringLiteral("粘贴")), qPrintable(texts.join(u'|')));

        // The save panel Qt draws itself, with its labels and buttons.
        QFileDialog panel(nullptr, QStringLiteral("存储"), QDir::tempPath());
        // Without a native dialog, Qt builds the panel from its own widgets, so its labels and
        // buttons can be found as children.
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (QLabel *label : panel.findChildren<QLabel *>())
            labels << label->text();
        for (QAbstractButton *button : panel.findChildren<QAbstractButton *>())
            labels << button->text();
        const QString all = labels.join(QLatin1Char('|'));
        // No English label or button text may remain, and the Chinese Cancel must be present.
        QVERIFY2(!all.contains(QStringLiteral("File name")) && !all.contains(QStringLiteral("Cancel")),
                 qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("取消")), qPrintable(all));
    }

    void datesAreWrittenTheChineseWay()
    {
        const QDateTime date(QDate(2026, 3, 1), QTime(12, 20), QTimeZone::utc());
        // QLocale() is the default locale, C here, so the Chinese form must not rely on the locale
        // passed in.
        const QString text = ConversationText::abbreviatedDate(date, QLocale(), QTimeZone::utc());
        QVERIFY2(text.startsWith(QStringLiteral("2026年3月1日")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Mar")), qPrintable(text));
    }
};

QTEST_MAIN(TestAppLanguage)
#include "tst_AppLanguage.moc"
