#pragma once

#include <QString>

#include <optional>

// Short texts of the service's usage figures, shared by every screen that shows them.
namespace PluginText {

// A count of tokens in a few characters: "0" when absent, "950", "12K", "3.4M", "1.25B".
QString tokens(std::optional<qint64> count);

} // namespace PluginText
