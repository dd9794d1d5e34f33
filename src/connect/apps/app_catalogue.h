#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "connect/apps/connect_records.h"
#include "core/newest_stamp.h"

// The toolkit apps of the Connections page: three fixed lists of recommended apps, and the full
// catalogue loaded page by page for the current search. The newest load wins: an older load's
// answer changes nothing. Main thread.
class AppCatalogue : public QObject
{
    Q_OBJECT
public:
    // One app of a fixed list.
    struct Entry
    {
        QString slug;
        QString name;
    };
    static const QList<Entry> &marketing();
    static const QList<Entry> &popular();
    static const QList<Entry> &business();

    explicit AppCatalogue(QObject *parent = nullptr);

    const QList<CatalogApp> &apps() const { return m_apps; }
    // The next page's cursor; empty when there is none.
    const QString &cursor() const { return m_cursor; }
    const QString &query() const { return m_query; }
    // The first page of a list or of a search is loading.
    bool loading() const { return m_loading; }
    // A further page is loading.
    bool paging() const { return m_paging; }
    // The last load's failure; empty after a success.
    const QString &note() const { return m_note; }

    // The first page of the current search (`reset`), or the next page appended: only apps whose
    // slug is not held yet join (repeats inside one page stay).
    QCoro::Task<> loadPage(bool reset);
    // The request of such a load: the cursor as the service sent it, the search encoded.
    QString path(bool reset) const;

    // A new search text: the first page of its matches loads once the text has rested for
    // `searchPause` seconds; a change meanwhile starts the wait over.
    void setQuery(const QString &query);
    // What the page runs when it comes on screen: the wait and the load for the current text,
    // unless nothing was ever loaded and nothing is searched (the page's first reload loads then).
    void search();
    static constexpr double searchPause = 0.35;

    // The catalogue with the account's live connections marked (never unmarked).
    QList<CatalogApp> tagged(const QMap<QString, int> &liveCounts) const;
    // The apps of a fixed list, marked from the live connections (and, for the trading terminal,
    // from its link state `mt4`).
    static QList<CatalogApp> curated(
        const QList<Entry> &list, const QMap<QString, int> &liveCounts, const QJsonObject &mt4);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> searchAfterPause(NewestStamp::Ticket generation);

    QList<CatalogApp> m_apps;
    QString m_cursor;
    QString m_query;
    bool m_loading = true;
    bool m_paging = false;
    QString m_note;
    NewestStamp m_loads;
    NewestStamp m_searches;
};
