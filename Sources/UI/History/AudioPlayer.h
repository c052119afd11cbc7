#pragma once

#include <QObject>

// One recording played to the default output, as the playback of a conversation needs it. Opening
// is asynchronous: the length, the end of loading and a failure arrive later as signals. Main
// thread only.
class AudioPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the recording is loaded and its length known.
    virtual bool isLoaded() const = 0;
    virtual bool isPlaying() const = 0;
    // Seconds; 0 until loaded.
    virtual double duration() const = 0;
    // Seconds; right after setPosition, the position asked for.
    virtual double position() const = 0;
    // Before loading ends, the position and a play wait for it, in that order.
    virtual void setPosition(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops playing; the recording stays loaded.
    virtual void stop() = 0;

signals:
    void loaded();
    // Played to the end.
    void finished();
    // Could not be opened or played; the player is of no further use.
    void failed();
};
