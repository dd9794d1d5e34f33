#pragma once

#include <QWidget>

#include "plugins/records/plugin_records.h"

class Screen;

// The page of the task-token-meter plugin: the efficiency comparison around the change of models,
// the last 7 days, the agents, the thinking levels, Rux and the recent tasks, in that order, drawn
// from the plugin record the hub hands over. It loads nothing and keeps what it was given.
class TaskMeterView : public QWidget
{
    Q_OBJECT
public:
    explicit TaskMeterView(PluginsPayload::Plugin plugin, QWidget *parent = nullptr);

    const PluginsPayload::Plugin &plugin() const { return m_plugin; }
    Screen *screen() const { return m_screen; }

private:
    PluginsPayload::Plugin m_plugin;
    Screen *m_screen;
};
