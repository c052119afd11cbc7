#pragma once

#include <QString>
#include <QStringView>

// A string as the settings file hands it out: built at run time and reference counted. A literal's
// data is static and never freed, so a string released once too often goes unseen with literals.
inline QString settingsText(QStringView text)
{
    return text.toString();
}
