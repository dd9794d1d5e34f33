#pragma once

#include <QWidget>

#include "plugins/builds/build_log.h"

class Screen;

// One build in full: its number, ship date, labels, the install page the service names for it,
// and every change with its task, time, request and report. Shows the copy of the build it was
// opened with; loads nothing.
class BuildDetailView : public QWidget
{
    Q_OBJECT
public:
    explicit BuildDetailView(BuildEntry entry, QWidget *parent = nullptr);

    const BuildEntry &entry() const { return m_entry; }
    Screen *screen() const { return m_screen; }
    // "Task #42" in the interface language.
    static QString taskTitle(qint64 task);
    // The text a change's body shows: its report (even empty), else its headline, else nothing.
    static QString body(const BuildChange &change);

private:
    QWidget *header() const;
    QWidget *changeCard(const BuildChange &change) const;

    BuildEntry m_entry;
    Screen *m_screen;
};
