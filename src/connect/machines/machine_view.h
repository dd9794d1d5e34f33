#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "net/feed.h"
#include "connect/machines/machine_detail.h"

class QVBoxLayout;
class Screen;
class ToneButton;

// One enrolled computer's dashboard: the head (state, "Check now", last seen), then counters,
// health, activity, the work mix, recent actions, failures, knowledge and the last session. It
// reads the record each time it comes on screen and on refresh, keeps the last record through a
// failed reload (the failure becomes a note), and polls nothing. Only the newest of overlapping
// loads (showing, refresh, a probe's reload) publishes.
class MachineView : public QWidget
{
    Q_OBJECT
public:
    MachineView(const QString &id, const QString &name, QWidget *parent = nullptr);

    // "webapi/lodestar/devices/<id>" with the id as one encoded segment, and the same followed by
    // "/probe"; empty for an id that cannot stand in a path ("", "." or "..").
    static QString machinePath(const QString &id);
    static QString probePath(const QString &id);

    // "model · cpu · os", empty ones left out.
    static QString specLine(const MachineDetail::Device &device);
    // "user@host · 8 cores · 16GB · arm64", what does not apply left out.
    static QString machineLine(const MachineDetail::Device &device);

    // Reads the record; never throws.
    QCoro::Task<> load();
    // What "Check now" does: asks the service to check the machine, then reloads. A second press
    // while one runs does nothing.
    void probe();

    // The head and every section the record calls for, in order, as one new widget.
    QWidget *dashboard(const MachineDetail &detail);
    // The head card (objectName "head").
    QWidget *head(const MachineDetail &detail);

    const QString &id() const { return m_id; }
    QString title() const;
    const std::optional<MachineDetail> &data() const { return m_data; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    bool probing() const { return m_probing; }
    Screen *screen() const { return m_screen; }
    // The objectNames of the sections on screen, top to bottom.
    QStringList sections() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> check();
    void published();
    void render();
    void showProbing();

    QString m_id;
    QString m_name;
    std::optional<MachineDetail> m_data;
    bool m_loading = true;
    QString m_failure;
    // A failed check's text, kept through the reloads after it until the next check or a failed
    // load replaces it, so a stale record never reads as freshly checked.
    QString m_checkFailure;
    bool m_probing = false;
    Feed<MachineDetail> m_feed;
    const MachineDetail *m_shownRecord = nullptr;

    Screen *m_screen;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_dashboard;
    QPointer<ToneButton> m_probeButton;
};
