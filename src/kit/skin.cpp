/*
 * Expands a skin's base colours into day and night tones and derives the remaining roles from
 * them.
 */
#include "skin.h"

#include "core/lang.h"

QString Skin::Phrase::shown() const
{
    return L::t(he, en, ru);
}

// The night values come first here, but Tone takes the day first.
Skin::Skin(QString id, Phrase name, Phrase mood, const SkinTone &night, const SkinTone &day)
    : id(std::move(id))
    , name(std::move(name))
    , mood(std::move(mood))
    , shell(Tone::rgb(day.shell), Tone::rgb(night.shell))
    , panel(Tone::rgb(day.panel), Tone::rgb(night.panel))
    , raised(Tone::rgb(day.raised), Tone::rgb(night.raised))
    , text(Tone::rgb(day.text), Tone::rgb(night.text))
    , accent(Tone::rgb(day.accent), Tone::rgb(night.accent))
    , accent2(Tone::rgb(day.accent2), Tone::rgb(night.accent2))
{
    // Derived in the body because line is declared before accent, so an initializer for it would
    // read accent too early.
    dim = text.opacity(0.62);
    faint = Tone(text.opacity(0.40).day(), text.opacity(0.38).night());
    // By night the borders take a hint of the accent instead of the text colour.
    line = Tone(text.opacity(0.11).day(), accent.opacity(0.16).night());
    frost = Tone(text.day(), Qt::white);
}
