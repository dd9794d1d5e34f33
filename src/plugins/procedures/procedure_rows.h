#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include "kit/lazy_rows.h"
#include "plugins/records/meter_records.h"

// The hub's procedure cards as one lazy column: only the cards near the screen exist, a reload
// makes anew only the cards whose procedure changed and measures only those, and a write starting
// or ending only sets that card's switch.
class ProcedureRows : public LazyRows
{
    Q_OBJECT
public:
    using Flip = std::function<void(const QString &id, bool on)>;

    explicit ProcedureRows(Flip flip, QWidget *parent = nullptr);

    // The procedures in the reply's order, and the ids whose switch is being written.
    void show(const QList<Procedure> &procedures, const QSet<QString> &busy);
    // "procedure.<id>" in order, as the hub names its items.
    QStringList keys() const;
    // The card of the procedure with that id while it exists.
    QWidget *card(const QString &id) const;

    static QString rowKey(const QString &id);

private:
    Flip m_flip;
    RowVersions<Procedure> m_versions; // by id
    QStringList m_ids;
    QSet<QString> m_busy;
};
