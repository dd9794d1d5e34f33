#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

struct CyberBusy;

// The sections of the watcher page, top to bottom.
enum class CyberWorld { Tower, Server, Machines, Threats, Guardian, Autonomy };

// A section's sky: the near-black tints of its background from top to floor and its bright
// accent. Fixed colours, whatever the skin and the appearance.
struct CyberSky
{
    QColor top;
    QColor glow;
    QColor floor;

    bool operator==(const CyberSky &) const = default;
};

namespace CyberWorlds {

// Every section, in page order.
const QList<CyberWorld> &all();
// "tower", "server", "machines", "threats", "guardian", "autonomy".
QString rawValue(CyberWorld world);
// The section of exactly that raw value (case-sensitive), else none.
std::optional<CyberWorld> fromRawValue(const QString &raw);
// The section's heading in the interface language; the tower has none.
QString title(CyberWorld world);
CyberSky sky(CyberWorld world);

} // namespace CyberWorlds

// The watcher page's words for the server's values, in the interface language at each call.
namespace CyberPhrases {

// What a busy machine is doing: "Freeing disk space…".
QString busyWords(const CyberBusy &busy);
// The one-word verdict of a check's status: "All clear", "Not checked" for any unknown word.
QString verdictWord(const QString &status);
// The text of a failed write of the page: the server's own reason unless its code is one the
// page words itself; "Cannot reach the server." for anything that is not a refusal.
QString refusal(const std::exception &error);
// The refusal of a write to a machine that is not connected now.
QString notConnected();
// "That fix is no longer current. Check again."
QString staleFix();

} // namespace CyberPhrases
