/*
 * Sets Simplified Chinese (China) as the default locale and installs Qt's own catalogue for it
 * when one is found.
 */
#include "UI/AppLanguage.h"

#include "Platform/Core/DiagnosticsLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void AppLanguage::install(QCoreApplication &application)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    // "qt" is the catalogue of Qt's modules: its base (dialogs, menus, buttons) and multimedia.
    auto *translator = new QTranslator(&application);
    // The file name is built from "qt", "_" and the locale's names, e.g. qt_zh_CN. If no file
    // matches, the unused translator is deleted and the absence is logged.
    if (translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        return;
    }
    delete translator;
    DiagnosticsLog::shared().log(
        QStringLiteral("⚠️ 没有找到 Qt 的简体中文翻译（qt6-translations-l10n），Qt 自带的文字显示为英文"));
}
