/*
 * Builds a scripted dialogue for tests that need to know who spoke when. Turns cycle through the
 * given voices and the fixed sentence list. Each turn's audio is appended with a 0.6 s pause after
 * it. Its heard span is recorded in truth as absolute seconds, taken from where
 * AudioFixtures::soundBounds finds sound within that turn's audio. Any synthesis failure returns
 * an empty conversation.
 */
#pragma once

#include "Support/AudioFixtures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

// A conversation made with flite: each sentence in turn by the next voice, with a pause between
// turns, as 16 kHz mono samples, with when each turn is really heard.
struct SpokenConversation {
    // The ground truth for one turn, with times in seconds from the start of samples.
    struct Turn {
        int speaker; // index into the voices
        QString text;
        double start; // the loud part of the sentence, by 10 ms frames
        double end;
    };

    // All turns and pauses back to back, at AudioFixtures::sampleRate.
    std::vector<float> samples;
    // One entry per turn, in spoken order.
    QList<Turn> truth;

    // A function-local static, built once on first use and shared by every call.
    static const QStringList &sentences()
    {
        static const QStringList list = {
            QStringLiteral("Good morning, I wanted to talk about the schedule for next week."),
            QStringLiteral("Sure, I have some time on Tuesday afternoon if that works for you."),
            QStringLiteral("Tuesday is fine, but I need to leave the office before five."),
            QStringLiteral("Then let us meet at two o'clock in the small conference room."),
            QStringLiteral("Should we invite the people from the design team as well?"),
            QStringLiteral("Yes, they know the most about the new product and its problems."),
            QStringLiteral("I will send everyone an invitation as soon as we finish here."),
            QStringLiteral("Please attach the latest version of the report to the message."),
            QStringLiteral("Of course, and I will add the numbers from the last quarter."),
            QStringLiteral("That would help a lot, the sales figures were quite surprising."),
            QStringLiteral("Do you think the customers noticed the change in the price?"),
            QStringLiteral("Some of them did, and a few wrote to us about it last month."),
            QStringLiteral("We should read those letters together before the meeting starts."),
            QStringLiteral("Agreed, I will print them out and bring them along on Tuesday."),
            QStringLiteral("Is there anything else we need to prepare for the discussion?"),
            QStringLiteral("I think that covers everything, thank you for your help today."),
        };
        return list;
    }

    // Empty samples when flite or sox failed; the message says why.
    static SpokenConversation make(const QStringList &voices, int turns, QString *error)
    {
        SpokenConversation conversation;
        // The integer product comes before the division; at 16 kHz this is 9600 samples, 0.6 s.
        const std::vector<float> pause(AudioFixtures::sampleRate * 6 / 10, 0.0f);
        for (int i = 0; i < turns; ++i) {
            // Voices rotate by turn. With two voices, turns 0, 2 and 4 go to speaker 0. Sentences
            // wrap after the sixteenth turn.
            const int speaker = i % voices.size();
            const QString &text = sentences()[i % sentences().size()];
            const std::vector<float> speech = AudioFixtures::speak(voices[speaker], text, error);
            // A single failed turn discards every turn made so far, and `error` keeps what
            // AudioFixtures::speak reported.
            if (speech.empty())
                return {};
            // first and last are sample indices within this turn's audio. They become seconds and
            // are shifted by offset, the length of everything before. An offset of 3.0 s with
            // first = 1600 at 16 kHz gives a start of 3.1 s.
            const auto [first, last] = AudioFixtures::soundBounds(speech);
            const double offset = static_cast<double>(conversation.samples.size()) / AudioFixtures::sampleRate;
            conversation.truth.append({speaker, text, offset + static_cast<double>(first) / AudioFixtures::sampleRate,
                                       offset + static_cast<double>(last) / AudioFixtures::sampleRate});
            conversation.samples.insert(conversation.samples.end(), speech.begin(), speech.end());
            // The pause follows every turn, the last included, so samples always end in 0.6 s of
            // silence.
            conversation.samples.insert(conversation.samples.end(), pause.begin(), pause.end());
        }
        return conversation;
    }
};
