#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

#include "kit/skin.h"
#include "kit/tone.h"

class QLabel;
class QWidget;
class StyledLabel;

// The pieces the request-reliability pages share, so that a run's row and its page read alike.
namespace ReliabilityParts {

std::function<Tone()> skinTone(Tone Skin::*role);
std::function<Tone()> fixedTone(const Tone &tone);

// A symbol before its text in one colour; screen readers hear the text.
QWidget *symbolLabel(const QString &symbol, const QString &text, const QFont &font, const Tone &tone);
// The service's marked-up words.
StyledLabel *rich(const QString &text, const QFont &font, std::function<Tone()> tone);
// Plain words that wrap, on the language's side, named `id` for tests and screen readers.
QLabel *plain(const QString &text, const QFont &font, Tone Skin::*tone, const QString &id = {});
// A section heading: one element with the header role, named `id`.
QWidget *heading(const QString &text, const QString &id, QWidget *trailing = nullptr);
// The status, the complexity and, with a task, its number: the second line of a run row and the
// status line of a run's header.
QWidget *statusLine(
    const std::optional<QString> &status, std::optional<qint64> complexity, std::optional<qint64> taskId);

} // namespace ReliabilityParts
