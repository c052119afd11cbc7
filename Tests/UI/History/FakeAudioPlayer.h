/*
 * Stands in for AudioPlayer with public fields, so tests set load state and position directly.
 * finishLoading, reachEnd and fail emit the base class's signals at the moment a test chooses.
 */
#pragma once

#include "UI/History/AudioPlayer.h"

#include <QString>

// A player that loads when told and plays nothing; its position moves only when a test says.
class FakeAudioPlayer final : public AudioPlayer {
public:
    FakeAudioPlayer(QString path, double length) : path(std::move(path)), length(length) {}

    QString path;
    double length;
    bool loadedNow = true;
    bool playing = false;
    bool playWhenLoaded = false;
    double at = 0;

    bool isLoaded() const override { return loadedNow; }
    bool isPlaying() const override { return playing || playWhenLoaded; }
    double duration() const override { return loadedNow ? length : 0.0; }
    double position() const override { return at; }
    void setPosition(double seconds) override { at = seconds; }
    // Before loading, play only records the wish in playWhenLoaded, and isPlaying already reports
    // true.
    void play() override { (loadedNow ? playing : playWhenLoaded) = true; }
    void pause() override { playing = playWhenLoaded = false; }
    void stop() override { pause(); }

    void finishLoading()
    {
        loadedNow = true;
        emit loaded();
        // Runs after loaded is emitted, so its handlers still see playing false. std::exchange
        // turns the stored wish into playing and clears it.
        playing = std::exchange(playWhenLoaded, false);
    }
    void reachEnd()
    {
        playing = false;
        at = length;
        emit finished();
    }
    void fail() { emit failed(); }
};
