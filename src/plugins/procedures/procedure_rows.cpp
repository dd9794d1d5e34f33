/*
 * Turns a list of procedures into keyed rows whose cards the base column builds on demand. show()
 * stores the ids and the busy set, hands the rows over with a version for each, then sets the
 * switches of the cards already made. A card's switch answers through the closure of its row,
 * which adds the procedure's id and calls the flip callback given at construction.
 */
#include "plugins/procedures/procedure_rows.h"

#include <QPointer>

#include <utility>

#include "kit/on_off_switch.h"
#include "plugins/procedures/procedure_card.h"

using namespace Qt::StringLiterals;

ProcedureRows::ProcedureRows(Flip flip, QWidget *parent)
    : LazyRows(parent)
    , m_flip(std::move(flip))
{
    setObjectName(u"plugins.procedure-rows"_s);
    setSpacing(12);
    setFirstGuess(320);
}

QString ProcedureRows::rowKey(const QString &id)
{
    return u"procedures.row."_s + id;
}

void ProcedureRows::show(const QList<Procedure> &procedures, const QSet<QString> &busy)
{
    // Stored before setRows(): a card's builder reads m_busy when it runs, so a card made later
    // starts with the busy set of the latest call.
    m_busy = busy;
    m_ids.clear();
    m_versions.take(procedures, [](const Procedure &procedure) { return procedure.id; });
    QList<Row> rows;
    rows.reserve(procedures.size());
    // For the ids a, b, a the third key ends in a#2, since two rows are in the list by then.
    QSet<QString> seen;
    for (const Procedure &procedure : procedures) {
        const QString &id = procedure.id;
        m_ids.append(id);
        // An id sent twice still makes two rows; the later one is told apart by its place.
        const QString key = seen.contains(id) ? rowKey(id) + u'#' + QString::number(rows.size()) : rowKey(id);
        seen.insert(id);
        // The builder and the switch callback can run after show() has returned. They hold a
        // guarded pointer, which turns null when this column is destroyed, and their own copy of
        // the procedure.
        QPointer<ProcedureRows> self(this);
        rows.append({key, m_versions.hash(id), [self, procedure] {
                         const QString given = procedure.id;
                         return new ProcedureCard(
                             procedure,
                             [self, given](bool on) {
                                 // With the column gone or an empty callback the flip is dropped.
                                 if (self && self->m_flip)
                                     self->m_flip(given, on);
                             },
                             self && self->m_busy.contains(given));
                     }});
    }
    setRows(std::move(rows));
    // A write starting or ending changes no card: it only sets the switch of the cards that exist.
    for (const QString &id : std::as_const(m_ids))
        if (QWidget *made = card(id))
            if (auto *procedureCard = qobject_cast<ProcedureCard *>(made))
                procedureCard->onOff()->setBusy(m_busy.contains(id));
}

QStringList ProcedureRows::keys() const
{
    QStringList out;
    out.reserve(m_ids.size());
    for (const QString &id : m_ids)
        out.append(u"procedure."_s + id);
    return out;
}

QWidget *ProcedureRows::card(const QString &id) const
{
    // Gives null for a card that is not made, which show() checks for.
    return made(rowKey(id));
}
