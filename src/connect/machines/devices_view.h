#pragma once

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "core/connection_records.h"
#include "kit/keyed_rows.h"
#include "kit/skin.h"
#include "kit/whole_button.h"
#include "net/feed.h"

class AddMachineFlow;
class LodestarExplainer;
class Pill;
class Placeholder;
class QVBoxLayout;
class Screen;
class SymbolView;
class ToneDot;

// One line of plain text cut short with an ellipsis when the room is short. It never wraps, so a
// list of hundreds lays out without asking each row its height for a width.
class OneLine : public QLabel
{
    Q_OBJECT
public:
    OneLine(const QFont &font, Tone Skin::*tone, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One machine of the fleet: its online dot, name, system, role and last-seen age. An enrolled
// machine's card opens its page; any other card does nothing when clicked.
class MachineCard : public WholeButton
{
    Q_OBJECT
public:
    explicit MachineCard(QWidget *parent = nullptr);

    const Machine &machine() const { return m_machine; }
    // Redraws only what differs from the machine shown, seen `now` (seconds since 1970).
    void setMachine(const Machine &machine, double now);

private:
    void open();

    Machine m_machine;
    bool m_shown = false;
    ToneDot *m_dot;
    OneLine *m_name;
    OneLine *m_os;
    Pill *m_role;
    SymbolView *m_chevron;
    QLabel *m_seen;
};

// The fleet's cards in the order the service sent them, keyed by id: a poll that changes one
// machine touches one card, and a fleet of hundreds is not rebuilt for it. Only the cards near
// the visible part exist: a fleet of thousands costs a screenful.
class MachineList : public KeyedRows<MachineCard, Machine>
{
    Q_OBJECT
public:
    explicit MachineList(QWidget *parent = nullptr);

    void setMachines(const QList<Machine> &machines, double now);
    QList<MachineCard *> cards() const { return widgets(); }

private:
    double m_now = 0;
    bool m_guessed = false;
};

// The machines page: the explainer, the add button, the fleet's counts and one card per
// machine. The fleet reloads on every showing and every 30 seconds while the page is shown.
class DevicesView : public QWidget
{
    Q_OBJECT
public:
    explicit DevicesView(QWidget *parent = nullptr);
    ~DevicesView() override;

    static QString title();
    // "3 machines · 1 online" in the interface language.
    static QString counts(const QList<Machine> &machines);

    const Feed<FleetFeed> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    // The enrolment sheet while it is open.
    AddMachineFlow *adding() const;
    // Loads the fleet once (pull to refresh, the end of an enrolment).
    QCoro::Task<> reload();
    // What the add button does: opens the enrolment sheet over the page.
    void add();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void follow();

    Feed<FleetFeed> m_feed;
    Screen *m_screen;
    QVBoxLayout *m_column;
    LodestarExplainer *m_explainer = nullptr;
    Placeholder *m_empty;
    QLabel *m_counts;
    MachineList *m_list;
    QPointer<AddMachineFlow> m_adding;
};
