#pragma once

#include <QString>

#include <optional>

class Pill;
class QWidget;

namespace RuxKind {

// A system's on/off word: on when `enabled` is true or unknown.
QString onOffText(std::optional<bool> enabled);
// The small pill of that word: green when on, the skin's dim when off. Named "rux.on-off".
Pill *onOff(std::optional<bool> enabled, QWidget *parent = nullptr);

} // namespace RuxKind
