/*
 * Maps the symbol names the views ask for to icon file names, each made of a variant folder and a
 * base name. fileFor looks up one name and symbols lists every key; both read the same table,
 * which is built on first use and never changes afterwards. The lookup is exact: nothing falls
 * back between variants or to a similarly named symbol, so a name absent from the table gets
 * nothing.
 */
#include "UI/Theme/IconTable.h"

#include <QHash>
#include <QStringList>

namespace {

// ".fill" names take the filled variant where the set has one.
const QHash<QString, QString> &table()
{
    // Built on the first call; in C++11 and later a function-local static is initialised once,
    // even when first calls come from several threads. Keys are exact, case-sensitive strings, and
    // distinct names may share a file, as person.wave.2.fill and person.2 both give outline/users.
    // A key given more than once keeps a single entry, because QHash holds one value per key.
    static const QHash<QString, QString> entries = {
        // sources
        {QStringLiteral("mic.fill"), QStringLiteral("filled/microphone")},
        {QStringLiteral("play.laptopcomputer"), QStringLiteral("outline/device-laptop")},
        {QStringLiteral("person.wave.2.fill"), QStringLiteral("outline/users")},
        // scenes
        {QStringLiteral("play.rectangle"), QStringLiteral("outline/video")},
        {QStringLiteral("person.2"), QStringLiteral("outline/users")},
        {QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("outline/messages")},
        {QStringLiteral("mic.badge.plus"), QStringLiteral("outline/microphone-2")},
        // toolbar
        {QStringLiteral("pause.fill"), QStringLiteral("filled/player-pause")},
        {QStringLiteral("play.fill"), QStringLiteral("filled/player-play")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("outline/layout-grid")},
        {QStringLiteral("rectangle.bottomthird.inset.filled"), QStringLiteral("filled/layout-bottombar")},
        {QStringLiteral("rectangle.bottomthird.inset"), QStringLiteral("outline/layout-bottombar")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("outline/history")},
        {QStringLiteral("character.book.closed"), QStringLiteral("outline/vocabulary")},
        {QStringLiteral("graduationcap"), QStringLiteral("outline/school")},
        // banners
        {QStringLiteral("exclamationmark.bubble.fill"), QStringLiteral("filled/message-report")},
        {QStringLiteral("xmark"), QStringLiteral("outline/x")},
        {QStringLiteral("ear.trianglebadge.exclamationmark"), QStringLiteral("outline/ear")},
        // status bar
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("filled/shield-check")},
        {QStringLiteral("stethoscope"), QStringLiteral("outline/stethoscope")},
        // live list
        {QStringLiteral("arrow.down"), QStringLiteral("outline/arrow-down")},
        // subtitle strip
        {QStringLiteral("stop.fill"), QStringLiteral("filled/player-stop")},
        {QStringLiteral("macwindow"), QStringLiteral("outline/app-window")},
        // onboarding
        {QStringLiteral("mic"), QStringLiteral("outline/microphone")},
        {QStringLiteral("waveform"), QStringLiteral("outline/waveform")},
        {QStringLiteral("lock.shield"), QStringLiteral("outline/shield-lock")},
        {QStringLiteral("wifi.slash"), QStringLiteral("outline/wifi-off")},
        {QStringLiteral("dollarsign.circle"), QStringLiteral("outline/coin")},
        {QStringLiteral("cpu"), QStringLiteral("outline/cpu")},
        // help and privacy
        {QStringLiteral("questionmark.circle"), QStringLiteral("outline/help-circle")},
        {QStringLiteral("hand.raised"), QStringLiteral("outline/hand-stop")},
        // conversation list, detail and summary
        {QStringLiteral("chevron.right"), QStringLiteral("outline/chevron-right")},
        {QStringLiteral("chevron.left"), QStringLiteral("outline/chevron-left")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("outline/circle-check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("filled/circle-check")},
        {QStringLiteral("circle"), QStringLiteral("outline/circle")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("outline/copy")},
        {QStringLiteral("trash"), QStringLiteral("outline/trash")},
        {QStringLiteral("play.circle"), QStringLiteral("outline/circle-play")},
        {QStringLiteral("lightbulb"), QStringLiteral("outline/bulb")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("outline/rosette-discount-check")},
        {QStringLiteral("hourglass"), QStringLiteral("outline/hourglass")},
        // vocabulary book, glossary, review and playback
        {QStringLiteral("speaker.wave.2"), QStringLiteral("outline/volume")},
        {QStringLiteral("trash"), QStringLiteral("outline/trash")},
        {QStringLiteral("minus.circle"), QStringLiteral("outline/circle-minus")},
        {QStringLiteral("arrow.right"), QStringLiteral("outline/arrow-right")},
        {QStringLiteral("eye"), QStringLiteral("outline/eye")},
        {QStringLiteral("lightbulb"), QStringLiteral("outline/bulb")},
        {QStringLiteral("play.circle"), QStringLiteral("outline/circle-play")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("outline/copy")},
        {QStringLiteral("play.circle.fill"), QStringLiteral("filled/circle-play")},
        {QStringLiteral("pause.circle.fill"), QStringLiteral("filled/circle-pause")},
    };
    // Returned by reference, so every caller reads the single static table.
    return entries;
}

} // namespace

QString IconTable::fileFor(const QString &symbol)
{
    // QHash::value returns an empty QString for an unknown symbol, so a miss gives an empty name,
    // never an error.
    return table().value(symbol);
}

QStringList IconTable::symbols()
{
    // Lists each key once, in QHash's arbitrary order, which can differ between runs; sort the
    // list wherever a stable order matters.
    return table().keys();
}
