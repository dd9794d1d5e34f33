/*
 * Loads a searchable list of apps page by page from the web API and keeps the rows, cursor, query
 * and failure note that views read after a change signal. A new query waits out a pause and then
 * loads from the first page; asking for more adds the page after the cursor. Loads and searches
 * have a stamp each, so an overtaken page is not stored and an overtaken wait starts no load. Live
 * connections are marked on the lists handed out, not on the stored apps.
 */
#include "connect/apps/app_catalogue.h"

#include <QPointer>
#include <QSet>

#include "core/clock.h"
#include "net/api.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int pageSize = 60;

} // namespace

const QList<AppCatalogue::Entry> &AppCatalogue::marketing()
{
    static const QList<Entry> list {{u"corvane-inbox"_s, u"Corvane Inbox"_s}, {u"linkedin"_s, u"LinkedIn"_s},
        {u"facebook"_s, u"Facebook"_s}, {u"instagram"_s, u"Instagram"_s}, {u"metaads"_s, u"Meta Ads"_s},
        {u"googleads"_s, u"Google Ads"_s}, {u"google_analytics"_s, u"Google Analytics"_s},
        {u"mailchimp"_s, u"Mailchimp"_s}, {u"semrush"_s, u"Semrush"_s}, {u"canva"_s, u"Canva"_s}};
    return list;
}

const QList<AppCatalogue::Entry> &AppCatalogue::popular()
{
    static const QList<Entry> list {{u"gmail"_s, u"Gmail"_s}, {u"googlecalendar"_s, u"Google Calendar"_s},
        {u"calendly"_s, u"Calendly"_s}, {u"notion"_s, u"Notion"_s}, {u"todoist"_s, u"Todoist"_s},
        {u"googledocs"_s, u"Google Docs"_s}, {u"googlesheets"_s, u"Google Sheets"_s},
        {u"googletasks"_s, u"Google Tasks"_s}, {u"figma"_s, u"Figma"_s}, {u"twitter"_s, u"X"_s}};
    return list;
}

const QList<AppCatalogue::Entry> &AppCatalogue::business()
{
    static const QList<Entry> list {{u"metatrader4"_s, u"MetaTrader 4"_s}, {u"monday"_s, u"monday.com"_s},
        {u"github"_s, u"GitHub"_s}, {u"slack"_s, u"Slack"_s}, {u"salesforce"_s, u"Salesforce"_s},
        {u"hubspot"_s, u"HubSpot"_s}, {u"jira"_s, u"Jira"_s}, {u"linear"_s, u"Linear"_s},
        {u"microsoft_teams"_s, u"Microsoft Teams"_s}};
    return list;
}

AppCatalogue::AppCatalogue(QObject *parent)
    : QObject(parent)
{ }

QString AppCatalogue::path(bool reset) const
{
    QString path = u"webapi/composio/apps?limit="_s + QString::number(pageSize);
    // A reset leaves the cursor out even if one is held, since it belongs to the list being
    // replaced. A reset with the query "mail" asks for limit=60 and search=mail only.
    if (!reset && !m_cursor.isEmpty())
        path += u"&cursor="_s + m_cursor;
    if (!m_query.isEmpty())
        path += u"&search="_s + queryValue(m_query);
    return path;
}

QCoro::Task<> AppCatalogue::loadPage(bool reset)
{
    QPointer self(this);
    // Taken before the wait, so that any later load makes this ticket old and its page is dropped
    // on arrival.
    const NewestStamp::Ticket generation = m_loads.next();
    if (reset)
        m_loading = true;
    else
        m_paging = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const auto page = co_await API::page<CatalogPage>(path(reset));
        if (!self || !m_loads.isNewest(generation))
            co_return;
        const CatalogPage &loaded = *page.value;
        if (reset) {
            m_apps = loaded.items;
        } else {
            // Pages may overlap, so apps already held are skipped by slug: holding a and b, a page
            // of b and c adds only c.
            QSet<QString> held;
            for (const CatalogApp &app : std::as_const(m_apps))
                held.insert(app.slug);
            for (const CatalogApp &app : loaded.items) {
                if (!held.contains(app.slug))
                    m_apps.append(app);
            }
        }
        // No next cursor becomes an empty one, which marks the last page.
        m_cursor = loaded.nextCursor.value_or(QString());
        m_note.clear();
    } catch (...) {
        // Only kept here; the members are touched after the check that this object still exists.
        failure = std::current_exception();
    }
    // Gone meanwhile (its page closed): nothing of it may be read any more, the note included.
    if (!self)
        co_return;
    if (failure) // a sign-out keeps the note shown: the session deals with it
        m_note = Say::failure(failure).value_or(m_note);
    // Both flags fall together: a reload that overtakes a further page must also end the paging
    // mark, since the dropped page returns without clearing it.
    m_loading = false;
    m_paging = false;
    Q_EMIT changed();
}

void AppCatalogue::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Tells views of the new query at once, before the pause and the load.
    Q_EMIT changed();
    search();
}

void AppCatalogue::search()
{
    // Taken even if nothing is searched below, so that clearing the field before the first load
    // also cancels a search still waiting.
    const NewestStamp::Ticket generation = m_searches.next();
    // Before any load the page's first reload brings the first page. (Once a search has found
    // nothing, clearing it must still bring the whole list back.)
    if (m_loads.current() == 0 && m_query.isEmpty())
        return;
    QCoro::connect(searchAfterPause(generation), this, [] {});
}

QCoro::Task<> AppCatalogue::searchAfterPause(NewestStamp::Ticket generation)
{
    QPointer self(this);
    co_await Clock::shared().sleep(searchPause);
    // The text changed again meanwhile: that change has its own wait.
    if (!self || !m_searches.isNewest(generation))
        co_return;
    co_await loadPage(true);
}

QList<CatalogApp> AppCatalogue::tagged(const QMap<QString, int> &liveCounts) const
{
    // Works on a copy and only ever sets the mark, so an app that was loaded as connected stays so
    // without a live count.
    QList<CatalogApp> out = m_apps;
    for (CatalogApp &app : out) {
        if (liveCounts.value(app.slug) > 0)
            app.connected = true;
    }
    return out;
}

QList<CatalogApp> AppCatalogue::curated(
    const QList<Entry> &list, const QMap<QString, int> &liveCounts, const QJsonObject &mt4)
{
    QList<CatalogApp> out;
    for (const Entry &entry : list) {
        CatalogApp app;
        app.slug = entry.slug;
        app.name = entry.name;
        bool connected = liveCounts.value(entry.slug) > 0;
        // This entry can also be linked through its own record; only a real JSON true counts, not
        // 1 or "true".
        if (!connected && entry.slug == u"metatrader4"_s) {
            const QJsonValue linked = mt4.value(u"linked"_s);
            connected = linked.isBool() && linked.toBool();
        }
        app.connected = connected;
        out.append(app);
    }
    return out;
}
