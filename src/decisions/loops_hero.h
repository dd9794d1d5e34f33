#pragma once

#include <QString>
#include <QWidget>

#include "decisions/records/loop_records.h"

class LazyRows;
class SideOrStack;

// The first card of the decision systems page: what the two halves of every system do. The same
// for every page and every user. `badge` is the side of its round icons.
class LoopsHero : public QWidget
{
    Q_OBJECT
public:
    explicit LoopsHero(int badge, QWidget *parent = nullptr);

    static QString title();
};

// What System 2 works on now: one row per run (the system, its model, "Improving now"), side by
// side or stacked as the width allows, or that it rests and which thinking models are connected.
// Named "learning-loops.system2".
class System2Panel : public QWidget
{
    Q_OBJECT
public:
    explicit System2Panel(const LearningLoopsPayload::System2 &system2, QWidget *parent = nullptr);

    // The run's title when not empty, else its name, else empty.
    static QString label(const LearningLoopsPayload::System2::Active &active);
    // The connected models without the empty ones, in order.
    static QStringList models(const LearningLoopsPayload::System2 &system2);

    // The rows of the runs that exist now (those in or near sight), in order.
    QList<SideOrStack *> rows() const;

private:
    LazyRows *m_runs = nullptr;
};
