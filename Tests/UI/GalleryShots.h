#pragma once

// Renders widgets to PNG files in the build folder, light and dark, for people to look at:
// wrong fonts, missing glyphs, clipped text and empty icons only show there.

#include "UI/AppLanguage.h"
#include "UI/Theme/Appearance.h"
#include "UI/Widgets/FrameTicker.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QSaveFile>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <memory>

namespace gallery {

// The folder of the pictures: <build>/gallery.
inline QString folder()
{
    const QString root = qEnvironmentVariable("VORNALIS_BINARY_DIR", QDir::currentPath());
    QDir(root).mkpath(QStringLiteral("gallery"));
    return root + QStringLiteral("/gallery");
}

inline void setAppearance(bool dark)
{
    // As the application: Chinese texts and dates whatever the machine's language.
    static const bool chinese = [] {
        AppLanguage::install(*QCoreApplication::instance());
        return true;
    }();
    Q_UNUSED(chinese);
    Appearance::apply(dark);
    QCoreApplication::processEvents();
}

// Fixed, blink-free time for every decoration.
inline void fixTime()
{
    FrameTicker::shared().setTimeSource([] { return 1000.3; });
}

// Writes `widget` as <name>-light.png / <name>-dark.png (the current appearance); returns the path.
inline QString shoot(QWidget &widget, const QString &name, bool dark)
{
    QCoreApplication::processEvents();
    QString path =
        folder() + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    // Written aside and renamed: a picture being read (by its test, or a second run of the same
    // build) is never half written.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && widget.grab().save(&file, "PNG"))
        file.commit();
    return path;
}

// Every state shot in both appearances, light restored afterwards; returns the files written.
inline QStringList shootBoth(QWidget &widget, const QString &name)
{
    QStringList written;
    for (bool dark : {false, true}) {
        setAppearance(dark);
        written << shoot(widget, name, dark);
    }
    setAppearance(false);
    return written;
}

// Builds the widget afresh in each appearance (as a sheet or a view is built when it opens), at
// `size`, and shoots it; returns the files written, light first.
template <typename Make>
QStringList shootFresh(const QString &name, QSize size, Make make)
{
    QStringList written;
    for (bool dark : {false, true}) {
        setAppearance(dark);
        std::unique_ptr<QWidget> widget = make();
        widget->resize(size);
        widget->show();
        written << shoot(*widget, name, dark);
    }
    setAppearance(false);
    return written;
}

} // namespace gallery
