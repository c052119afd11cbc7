#pragma once

#include <QList>
#include <QString>

// The usage guide's five sections, in order.
namespace HelpText {

struct Section {
    QString title;
    QString body;
};

// The section that says how the speech model and translation are set up; the translation
// settings of alerts open the guide there.
inline constexpr int translationSection = 1;

const QList<Section> &sections();

} // namespace HelpText
