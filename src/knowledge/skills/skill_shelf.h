#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "core/newest_stamp.h"
#include "core/decode.h"

// One skill as a list row: an element of the shelf's pages and of the overview's `top_used` and
// `recent`. Only `id` is required; rows with the same id are never merged.
struct SkillRow
{
    QString id;
    QString title;
    QString summary;
    qint64 reuse = 0; // pulls from the shelf
    qint64 reflections = 0;
    qint64 wins = 0;
    qint64 strikes = 0;
    bool demoted = false;
    QString created; // shown as sent
    QString updated;
    QString pattern; // the cluster it sits in; empty when it stands on its own
    bool injectable = false; // false: held back from the agents' prompts
    qint64 steps = 0;

    static constexpr const char *decodeName = "SkillRow";
    static SkillRow decode(const Json &json);

    bool operator==(const SkillRow &) const = default;
};

size_t qHash(const SkillRow &row, size_t seed = 0);

// The skill shelf: every skill of the account, forty at a time, for the current search text,
// status filter and sort. Main thread.
//
// A fresh load supersedes every older load, appends included: only the newest fresh load and
// the appends that follow it may publish. A superseded or cancelled load publishes nothing, not
// even a failure, so a keystroke during a load never flashes an error or the old search's page.
class Shelf final : public QObject
{
    Q_OBJECT
public:
    // One reply of webapi/skills/list.
    struct Page
    {
        qint64 total = 0; // skills matching the filters, over all pages
        qint64 offset = 0; // where this page's first item stands
        QList<SkillRow> items;

        static constexpr const char *decodeName = "Shelf.Page";
        static Page decode(const Json &json);

        bool operator==(const Page &) const = default;
    };

    static constexpr int size = 40; // rows per page
    // Quiet time after the last filter edit before the first page is loaded again.
    static constexpr double pause = 0.35;

    explicit Shelf(QObject *parent = nullptr);

    const QList<SkillRow> &rows() const { return m_rows; }
    qint64 total() const { return m_total; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    const QString &query() const { return m_query; }
    const QString &status() const { return m_status; }
    const QString &sort() const { return m_sort; }

    // The filters. A new value (a text differing only by outer spaces is new) reloads the first
    // page after the pause; the same value again changes nothing.
    void setQuery(const QString &query);
    void setStatus(const QString &status);
    void setSort(const QString &sort);

    // The first page for the current filters (`append` false), or the page after the rows held.
    // Every outcome ends in the published fields; nothing is thrown.
    QCoro::Task<> load(bool append);
    // Loads the first page once `pause` has passed without another call or filter edit.
    void reloadSoon();
    // The waiting reload and every load in flight end without publishing anything.
    void cancel();

    // What a reply does when it arrives for a load that is still current; false when an appended
    // page no longer follows the rows held and is dropped. Public for the benchmark.
    bool receive(const Page &page, bool append);
    // The request of the page at `offset` for the current filters.
    QString path(qint64 offset) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> reloadAfterPause(NewestStamp::Ticket ticket);

    QList<SkillRow> m_rows;
    qint64 m_total = 0;
    bool m_loading = false;
    QString m_failure;
    QString m_query;
    QString m_status;
    QString m_sort = QStringLiteral("reuse");
    NewestStamp m_loads; // taken by every fresh load, dropped by cancel()
    NewestStamp m_pauses; // taken by every reloadSoon(), dropped by cancel()
};
