#pragma once

#include <QString>

#include <optional>

#include "kit/tone.h"

// The fixed words of the fine-tunes page: its title, the model column's heading, the status words
// with their tones and the line that says where a model's training labels come from. Words are
// compared exactly: "Serving" is not "serving".
namespace FineTuneText {

QString title();
QString ours();
// The status word's text; a word not known is shown as it came, in every language.
QString status(const QString &word);
// The pill's colour for the status word, read from the look of the moment.
Tone tone(const QString &word);
// Where the labels come from: real outcomes, public data, the owner's verdicts, or (no label, or
// one not known) the decision engine's own answers.
QString source(const std::optional<QString> &label);

} // namespace FineTuneText
