#pragma once

#include <QString>

#include "kit/tone.h"

// The six base values of one tone of a skin, each 0xRRGGBB.
struct SkinTone
{
    quint32 shell;
    quint32 panel;
    quint32 raised;
    quint32 text;
    quint32 accent;
    quint32 accent2;
};

// One of the built-in looks: ten colour roles, each with a day and a night tone. Two skins are
// the same skin when their ids are equal.
struct Skin
{
    // A text in the three interface languages.
    struct Phrase
    {
        QString he;
        QString en;
        QString ru;
        QString shown() const;
    };

    Skin() = default;
    // The rule-built skins: dim, faint, line and frost are derived from the base values.
    Skin(QString id, Phrase name, Phrase mood, const SkinTone &night, const SkinTone &day);

    QString id;
    Phrase name;
    Phrase mood;
    Tone shell;
    Tone panel;
    Tone raised;
    Tone text;
    Tone dim;
    Tone faint;
    Tone line;
    Tone accent;
    Tone accent2;
    // The day text colour by day, white by night; at 0.45 it marks paused and switched-off states.
    Tone frost;

    bool operator==(const Skin &other) const { return id == other.id; }
};
