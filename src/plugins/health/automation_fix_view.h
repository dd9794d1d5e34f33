#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "plugins/records/watcher_records.h"

class Screen;

// One act of the health watcher on a scheduled automation: what it did and whether the automation
// is fine now, why the alert opened, what the system did (with the error it saw and its record),
// and the times of the run. It shows the record it is given and fetches nothing.
class AutomationFixView : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationFixView(AutomationFix fix, QWidget *parent = nullptr);

    // The value of the queue row: "12 min", "12 мин", and in Hebrew a right-to-left mark first.
    static QString waitedText(qint64 minutes);

    Screen *screen() const { return m_screen; }

private:
    QWidget *head() const;
    // A row of the run's times; none when the time text is missing or empty.
    QWidget *line(const QString &label, const std::optional<QString> &time, const QString &id) const;

    AutomationFix m_fix;
    Screen *m_screen;
};
