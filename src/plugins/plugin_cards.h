#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "kit/tone.h"
#include "plugins/records/plugin_records.h"

class QWidget;

// The hub's cards of the server plugins, each drawn afresh from one plugin record: what the plugin
// does, whether it is on, its counters and, for all but the meter, its on/off switch. A card keeps
// no state: its switch shows the record's `enabled` (absent is off) and a turn only asks `flip`
// for the other state; the hub writes it and draws the card again from the reloaded reply.
namespace PluginCards {

// A card's switch as the hub hands it over: the key of its write, whether that write is running
// now (the switch then takes no input), and the write itself.
struct Switch
{
    QString key;
    bool busy = false;
    std::function<void(bool)> flip;
};

QWidget *reliability(const PluginsPayload::Plugin &plugin, const Switch &turn);
QWidget *watcher(const PluginsPayload::Plugin &plugin, const Switch &turn);
QWidget *ranker(const PluginsPayload::Plugin &plugin, const Switch &turn);
QWidget *alive(const PluginsPayload::Plugin &plugin, const Switch &turn);
QWidget *meter(const PluginsPayload::Plugin &plugin);
QWidget *seat(const PluginsPayload::Plugin &plugin, const Switch &turn);

// The counter cells: value over caption; `figure` writes an absent value as 0. The value is the
// child "counter.value", the caption "counter.caption"; screen readers hear the cell as one.
QWidget *label(const QString &value, const QString &caption, const Tone &tone);
QWidget *figure(std::optional<qint64> value, const QString &caption, const Tone &tone);

// The meter card's sub-agent share: "<1%" for a share above 0 and below 1 %, else whole per cent
// ("0%" when absent).
QString subagentShare(std::optional<double> share);

} // namespace PluginCards
