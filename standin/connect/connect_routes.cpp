#include "standin/connect/connect_routes.h"

#include "standin/connect/automation_routes.h"
#include "standin/connect/claude_routes.h"
#include "standin/connect/codex_routes.h"
#include "standin/connect/connect_terminal.h"
#include "standin/connect/connect_whatsapp.h"
#include "standin/connect/lodestar_device_routes.h"
#include "standin/connect/lodestar_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

#include "standin/sample_files.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;
using SampleFiles::Rgb;

// Page size when the request gives no limit. With 150 catalogue entries and no search, the pages
// hold 60, 60 and 30 apps.
constexpr int catalogPageSize = 60;
// Larger limits are cut to this rather than refused: limit=250 gives 100 apps.
constexpr int largestPage = 100;
// Status polls a new OAuth connection stays pending before the provider has answered.
constexpr int pendingPolls = 3;

// One app. The slug is the lookup key and has to be in lower case, since connect and logoEntryOf
// lower the requested slug before they compare it.
struct CatalogEntry
{
    QString slug;
    QString name;
    QString description;
};

// Apps people look for by name; the rest of the catalogue is made up below.
const QList<CatalogEntry> &knownApps()
{
    // Built on the first call and kept for the life of the program, so references and pointers to
    // its entries stay valid.
    static const QList<CatalogEntry> apps = [] {
        const char *rows[][3] = {
            {"gmail", "Gmail", "Read, draft and send e-mail"},
            {"googlecalendar", "Google Calendar", "Events and free time"},
            {"googledrive", "Google Drive", "Files and folders"},
            {"googlesheets", "Google Sheets", "Spreadsheets"},
            {"googledocs", "Google Docs", "Documents"},
            {"slack", "Slack", "Channels and messages"},
            {"notion", "Notion", "Pages and databases"},
            {"github", "GitHub", "Repositories, issues and pull requests"},
            {"gitlab", "GitLab", "Repositories and pipelines"},
            {"jira", "Jira", "Issues and sprints"},
            {"confluence", "Confluence", "Team wiki"},
            {"trello", "Trello", "Boards and cards"},
            {"asana", "Asana", "Projects and tasks"},
            {"linear", "Linear", "Issues and cycles"},
            {"clickup", "ClickUp", "Tasks and docs"},
            {"monday", "Monday", "Work boards"},
            {"airtable", "Airtable", "Bases and records"},
            {"hubspot", "HubSpot", "Contacts, deals and campaigns"},
            {"salesforce", "Salesforce", "Accounts and opportunities"},
            {"pipedrive", "Pipedrive", "Sales pipeline"},
            {"zendesk", "Zendesk", "Support tickets"},
            {"intercom", "Intercom", "Customer conversations"},
            {"freshdesk", "Freshdesk", "Helpdesk"},
            {"stripe", "Stripe", "Payments and invoices"},
            {"shopify", "Shopify", "Orders and products"},
            {"paypal", "PayPal", "Payments"},
            {"quickbooks", "QuickBooks", "Bookkeeping"},
            {"xero", "Xero", "Accounting"},
            {"mailchimp", "Mailchimp", "Audiences and campaigns"},
            {"sendgrid", "SendGrid", "Transactional e-mail"},
            {"twilio", "Twilio", "Text messages and calls"},
            {"zoom", "Zoom", "Meetings and recordings"},
            {"microsoftteams", "Microsoft Teams", "Team chat and meetings"},
            {"outlook", "Outlook", "Mail and calendar"},
            {"onedrive", "OneDrive", "Files"},
            {"dropbox", "Dropbox", "Files and sharing"},
            {"box", "Box", "Content management"},
            {"figma", "Figma", "Design files and comments"},
            {"canva", "Canva", "Designs"},
            {"miro", "Miro", "Whiteboards"},
            {"calendly", "Calendly", "Scheduling links"},
            {"typeform", "Typeform", "Forms and answers"},
            {"discord", "Discord", "Servers and channels"},
            {"telegram", "Telegram", "Bots and chats"},
            {"linkedin", "LinkedIn", "Posts and pages"},
            {"twitter", "X", "Posts"},
            {"facebook", "Facebook", "Pages and posts"},
            {"instagram", "Instagram", "Posts and insights"},
            {"youtube", "YouTube", "Videos and channels"},
            {"reddit", "Reddit", "Posts and comments"},
            {"googleads", "Google Ads", "Campaigns"},
            {"googleanalytics", "Google Analytics", "Site traffic"},
            {"semrush", "Semrush", "Search keywords"},
            {"wordpress", "WordPress", "Sites and posts"},
            {"webflow", "Webflow", "Sites and collections"},
            {"todoist", "Todoist", "To-do lists"},
            {"evernote", "Evernote", "Notes"},
            {"spotify", "Spotify", "Playlists"},
            {"hackernews", "Hacker News", "Stories and comments"},
            {"brokenapp", "Broken Demo App", "Its connections always fail"},
        };
        QList<CatalogEntry> out;
        for (const auto &row : rows)
            out.append({QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])});
        return out;
    }();
    return apps;
}

// Known apps first, then made-up ones up to 150, so the catalogue takes three pages.
const QList<CatalogEntry> &catalogue()
{
    // The list is never changed after it is built. entryOf and the apps handler hand out pointers
    // into it and rely on that.
    static const QList<CatalogEntry> apps = [] {
        QList<CatalogEntry> out = knownApps();
        const QStringList firsts {u"Bright"_s, u"Cedar"_s, u"Delta"_s, u"Ember"_s, u"Fjord"_s, u"Granite"_s,
            u"Harbor"_s, u"Indigo"_s, u"Juniper"_s, u"Kestrel"_s};
        const QList<std::pair<QString, QString>> seconds {{u"Ledger"_s, u"Bookkeeping for small teams"_s},
            {u"Desk"_s, u"Support inbox"_s}, {u"Mail"_s, u"Newsletters"_s},
            {u"Forms"_s, u"Surveys and forms"_s}, {u"Sync"_s, u"File sync"_s},
            {u"Notes"_s, u"Shared notes"_s}, {u"Tasks"_s, u"Task lists"_s}, {u"Metrics"_s, u"Dashboards"_s},
            {u"Chat"_s, u"Team chat"_s}};
        // Ten first words times nine second words give 90 made-up apps, which with the 60 known
        // ones make exactly 150.
        for (const QString &first : firsts) {
            for (const auto &[second, description] : seconds) {
                // Keeps the total at 150 when the known list grows: with 61 known apps the last
                // made-up one, Kestrel Chat, would drop out. With fewer known apps the total falls
                // below 150, as the words run out first.
                if (out.size() == 150)
                    return out;
                const QString name = first + u' ' + second;
                // The slug has no space and is in lower case: "Bright" and "Ledger" give the slug
                // "brightledger" and the name "Bright Ledger".
                out.append({(first + second).toLower(), name, description});
            }
        }
        return out;
    }();
    return apps;
}

// Finds an app by its exact slug, case included, or gives nullptr. The pointer leads into the
// static catalogue, so it outlives the request.
const CatalogEntry *entryOf(const QString &slug)
{
    const QList<CatalogEntry> &apps = catalogue();
    const auto found = std::find_if(
        apps.cbegin(), apps.cend(), [&slug](const CatalogEntry &app) { return app.slug == slug; });
    return found == apps.cend() ? nullptr : &*found;
}

// Apps the client lists from its own recommended lists under slugs of their own, outside the
// catalogue: they have logos too.
const QList<CatalogEntry> &listedApps()
{
    // These entries serve logos only. connect and requirements look in the catalogue alone, so
    // connecting "metaads" is answered as an app that is not in the catalogue. The descriptions
    // are empty because nothing reads them.
    static const QList<CatalogEntry> apps {{u"corvane-inbox"_s, u"Corvane Inbox"_s, {}},
        {u"metaads"_s, u"Meta Ads"_s, {}}, {u"google_analytics"_s, u"Google Analytics"_s, {}},
        {u"googletasks"_s, u"Google Tasks"_s, {}}, {u"metatrader4"_s, u"MetaTrader 4"_s, {}},
        {u"microsoft_teams"_s, u"Microsoft Teams"_s, {}}};
    return apps;
}

// The app a logo file is of. File names are looked up without regard to case, since older
// connections write their toolkit in capitals and the client asks for the slug as written.
const CatalogEntry *logoEntryOf(const QString &slug)
{
    const QString lower = slug.toLower();
    // The catalogue comes first, so a slug present in both lists would take its name from there.
    if (const CatalogEntry *app = entryOf(lower))
        return app;
    const QList<CatalogEntry> &listed = listedApps();
    const auto found = std::find_if(
        listed.cbegin(), listed.cend(), [&lower](const CatalogEntry &app) { return app.slug == lower; });
    return found == listed.cend() ? nullptr : &*found;
}

// Builds an absolute address under the server's own base, which the logo route answers. The slug
// goes into the path unescaped, so it must hold only characters that the route's pattern accepts.
QString logoOf(const Standin &standin, const QString &slug)
{
    return standin.base().toString() + u"/logo/"_s + slug + u".png?v=1"_s;
}

// ---- connections

struct UserConnections
{
    // Oldest first: new connections are appended, and connectionOfApp depends on this order to
    // find the latest one.
    QList<QJsonObject> connections; // without logos: their address names the port
    bool olderShape = false; // listed under "items"
};

// An OAuth attempt that has not settled yet. The slug was found in the catalogue before the
// attempt was stored, and connectionStatus dereferences the lookup on the strength of that.
struct Pending
{
    QString slug;
    // Status reads so far, counting the current one once connectionStatus has raised it.
    int polls = 0;
};

// The state behind all the connection handlers. A connection id is either in the pending table or
// in the user's list, never in both, because connectionStatus erases the attempt before it appends
// the connection.
struct ConnectState
{
    QHash<QString, UserConnections> users;
    QHash<QString, QHash<QString, Pending>> pending; // user → connection id → attempt
    // One counter for all users and for both finished connections and attempts, so generated ids
    // do not repeat. They run "ca_100", "ca_101" and so on, and cannot meet the prepared ids,
    // which carry a word, as in "ca_gmail_1".
    int nextId = 100;
};

// Builds a connection as the client gets it, except for the logo. Without a toolkit the key is
// left out altogether instead of being sent as null.
QJsonObject connection(const QString &id, const QString &name, const QString &app,
    const std::optional<QString> &toolkit, const QString &status)
{
    QJsonObject out {{u"id"_s, id}, {u"name"_s, name}, {u"app"_s, app}, {u"status"_s, status}};
    if (toolkit)
        out.insert(u"toolkit"_s, *toolkit);
    return out;
}

// The owner's starting list has connections in several states, so that each can be seen in the
// client. Gmail appears twice: after ca_gmail_1 is disconnected the app still counts as connected,
// now through ca_gmail_2. Airtable has no toolkit, which makes slugOf fall back to the app field.
UserConnections ownerConnections()
{
    UserConnections user;
    user.connections = {
        connection(u"ca_gmail_1"_s, u"Gmail"_s, u"gmail"_s, u"gmail"_s, u"ACTIVE"_s),
        connection(u"ca_gmail_2"_s, u"Gmail"_s, u"gmail"_s, u"gmail"_s, u"ACTIVE"_s),
        connection(u"ca_slack_1"_s, u"Slack"_s, u"slack"_s, u"slack"_s, u"ACTIVE"_s),
        connection(u"ca_notion_1"_s, u"Notion"_s, u"notion"_s, u"notion"_s, u"ACTIVE"_s),
        // Toolkits come in capitals from older connections.
        connection(u"ca_github_1"_s, u"GitHub"_s, u"github"_s, u"GITHUB"_s, u"ACTIVE"_s),
        connection(u"ca_jira_1"_s, u"Jira"_s, u"jira"_s, u"jira"_s, u"INITIATED"_s),
        connection(u"ca_hubspot_1"_s, u"HubSpot"_s, u"hubspot"_s, u"hubspot"_s, u"FAILED"_s),
        connection(
            u"ca_calendar_1"_s, u"Google Calendar"_s, u"googlecalendar"_s, u"googlecalendar"_s, u"EXPIRED"_s),
        connection(u"ca_drive_1"_s, u"Google Drive"_s, u"googledrive"_s, u"googledrive"_s, u"ACTIVE"_s),
        connection(u"ca_trello_1"_s, u"Trello"_s, u"trello"_s, u"trello"_s, u"ACTIVE"_s),
        connection(u"ca_zoom_1"_s, u"Zoom"_s, u"zoom"_s, u"zoom"_s, u"INACTIVE"_s),
        connection(u"ca_airtable_1"_s, u"Airtable"_s, u"airtable"_s, std::nullopt, u"ACTIVE"_s),
        connection(u"ca_figma_1"_s, u"Figma"_s, u"figma"_s, u"figma"_s, u"ACTIVE"_s),
    };
    return user;
}

// A short list that is sent under "items" instead of "connections", so the client's reading of
// both shapes can be tried.
UserConnections memberConnections()
{
    UserConnections user;
    user.olderShape = true;
    user.connections = {
        connection(u"ca_m_slack"_s, u"Slack"_s, u"slack"_s, u"slack"_s, u"ACTIVE"_s),
        connection(u"ca_m_notion"_s, u"Notion"_s, u"notion"_s, u"notion"_s, u"EXPIRED"_s),
    };
    return user;
}

// Gives the user's list, creating it on first use. Later calls return the same list with its
// changes, so a prepared connection that was disconnected does not come back. The reference points
// into a QHash, and inserting another user may move the values, so do not keep it across a call
// for a different user.
UserConnections &connectionsOf(ConnectState &state, const QString &owner, const QString &user)
{
    auto found = state.users.find(user);
    if (found == state.users.end()) {
        // The owner is tested first, so an owner whose name is "member" gets the owner's list. Any
        // other user starts with no connections.
        UserConnections start = user == owner ? ownerConnections()
            : user == u"member"_s             ? memberConnections()
                                              : UserConnections();
        found = state.users.insert(user, start);
    }
    return *found;
}

// The slug to compare with the catalogue: the toolkit if it is a string, else the app, in lower
// case. The owner's GitHub connection has the toolkit "GITHUB" and so still matches "github".
QString slugOf(const QJsonObject &connection)
{
    const QJsonValue toolkit = connection.value(u"toolkit"_s);
    return (toolkit.isString() ? toolkit : connection.value(u"app"_s)).toString().toLower();
}

// Only ACTIVE counts, in any mix of case. INITIATED, FAILED, EXPIRED, INACTIVE and a missing
// status are all not live.
bool isLive(const QJsonObject &connection)
{
    return connection.value(u"status"_s).toString().toUpper() == u"ACTIVE"_s;
}

// The user's live connection of the app, else the latest of any state.
std::optional<QJsonObject> connectionOfApp(const UserConnections &user, const QString &slug)
{
    std::optional<QJsonObject> latest;
    for (const QJsonObject &connection : user.connections) {
        if (slugOf(connection) != slug)
            continue;
        if (isLive(connection))
            return connection;
        // Overwritten at each match, so the last one in the list wins. If an EXPIRED connection is
        // followed by a FAILED one of the same app, the FAILED one is returned.
        latest = connection;
    }
    return latest;
}

// Adds a finished connection under a fresh id and returns the id. OAuth attempts do not come
// through here: they have their id from connect already and must keep it when they settle.
QString addConnection(
    ConnectState &state, UserConnections &user, const CatalogEntry &app, const QString &status)
{
    const QString id = u"ca_"_s + QString::number(state.nextId++);
    user.connections.append(connection(id, app.name, app.slug, app.slug, status));
    return id;
}

// The common way out for the three reads: connections, catalogue and requirements. QJsonObject
// keeps its keys sorted, so equal content always gives equal bytes.
Reply connectPage(const QJsonObject &body, const Seen &seen)
{
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

Reply connections(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const UserConnections &user = connectionsOf(standin.state<ConnectState>(), owner, seen.user);
    QJsonArray list;
    // The loop variable is a copy on purpose: the logo goes into the answer and not into the
    // stored connection.
    for (QJsonObject connection : user.connections) {
        connection.insert(u"logo"_s, logoOf(standin, slugOf(connection)));
        list.append(connection);
    }
    return connectPage(QJsonObject {{user.olderShape ? u"items"_s : u"connections"_s, list}}, seen);
}

// ---- the catalogue

Reply apps(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    int limit = catalogPageSize;
    // A missing or empty limit means the default. Text that is no number, a value too big for an
    // int, zero and negative values are all refused with a 400.
    if (const QString asked = seen.queryItem(u"limit"_s); !asked.isEmpty()) {
        bool ok = false;
        limit = asked.toInt(&ok);
        if (!ok || limit < 1)
            return Reply::failure(400, u"bad request"_s, u"limit must be a positive number."_s);
        limit = std::min(limit, largestPage);
    }
    const QString search = seen.queryItem(u"search"_s).trimmed();
    QList<const CatalogEntry *> found;
    for (const CatalogEntry &app : catalogue()) {
        // A search matches any part of the name or the slug, so "google calendar" finds the app by
        // its name and "googlecal" by its slug.
        if (search.isEmpty() || app.name.contains(search, Qt::CaseInsensitive)
            || app.slug.contains(search, Qt::CaseInsensitive))
            found.append(&app);
    }

    // Cursors are "c" and the offset: opaque to the client, which sends them back as they came.
    qsizetype from = 0;
    // The offset counts within the filtered list, so a cursor makes sense only together with the
    // search it was given for.
    if (const QString cursor = seen.queryItem(u"cursor"_s); !cursor.isEmpty()) {
        static const QRegularExpression shape(uR"(^c(\d{1,6})$)"_s);
        const QRegularExpressionMatch match = shape.match(cursor);
        // At most six digits get this far, so the conversion cannot overflow. A cursor of any
        // other shape becomes -1 and is refused below.
        from = match.hasMatch() ? match.captured(1).toLongLong() : -1;
        // An offset equal to the number of matches is allowed and gives an empty last page; only
        // one beyond it is an error.
        if (from < 0 || from > found.size())
            return Reply::failure(400, u"bad request"_s, u"Unknown cursor."_s);
    }

    const UserConnections &user = connectionsOf(standin.state<ConnectState>(), owner, seen.user);
    QJsonArray items;
    const qsizetype to = std::min(found.size(), from + limit);
    for (qsizetype at = from; at < to; ++at) {
        const CatalogEntry &app = *found.at(at);
        QJsonObject item {{u"slug"_s, app.slug}, {u"name"_s, app.name},
            {u"logo"_s, logoOf(standin, app.slug)}, {u"description"_s, app.description}};
        const std::optional<QJsonObject> held = connectionOfApp(user, app.slug);
        item.insert(u"connected"_s, held && isLive(*held));
        // The id and status are sent for connections that are not live too. The owner's Jira comes
        // with connected false, its id and the status INITIATED, whereas an app with no connection
        // has neither key.
        if (held) {
            item.insert(u"connection_id"_s, held->value(u"id"_s));
            item.insert(u"connection_status"_s, held->value(u"status"_s));
        }
        items.append(item);
    }
    QJsonObject body {{u"items"_s, items}};
    // Left out on the last page, which is how the client knows to stop. Going through all 150 apps
    // by 60 gives "c60", then "c120", then no cursor.
    if (to < found.size())
        body.insert(u"next_cursor"_s, u"c"_s + QString::number(to));
    return connectPage(body, seen);
}

// ---- what an app needs

enum class Scheme { Managed, KeyThenOAuth, Key, NoAuth };

// Decides which way connect takes an app. Managed goes straight to OAuth, KeyThenOAuth asks for
// fields first and then goes to OAuth, while Key and NoAuth finish at once. Every app not named
// here is Managed, the made-up ones and "brokenapp" included.
Scheme schemeOf(const QString &slug)
{
    if (slug == u"stripe"_s)
        return Scheme::KeyThenOAuth;
    if (slug == u"sendgrid"_s)
        return Scheme::Key;
    if (slug == u"hackernews"_s)
        return Scheme::NoAuth;
    return Scheme::Managed;
}

// Translations for the "_i18n" twin of a text; the English goes under the plain key.
QJsonObject texts(const QString &he, const QString &ru)
{
    return {{u"he"_s, he}, {u"ru"_s, ru}};
}

// The form for a scheme, empty for Managed and NoAuth. requirements shows it and connect checks
// against it, so both always agree. Each name is also the key under which the credentials must
// carry the value.
QJsonArray fieldsOf(Scheme scheme)
{
    if (scheme == Scheme::KeyThenOAuth) {
        return {
            QJsonObject {{u"name"_s, u"secret_key"_s}, {u"display_name"_s, u"Secret key"_s},
                {u"display_name_i18n"_s, texts(u"מפתח סודי"_s, u"Секретный ключ"_s)},
                {u"description"_s, u"Starts with sk_. Developers → API keys."_s},
                {u"description_i18n"_s,
                    texts(u"מתחיל ב-sk_. מפתחים ← מפתחות API."_s,
                        u"Начинается с sk_. Разработчики → Ключи API."_s)},
                {u"required"_s, true}, {u"is_secret"_s, true}},
            QJsonObject {{u"name"_s, u"account_id"_s}, {u"display_name"_s, u"Account ID"_s},
                {u"display_name_i18n"_s, texts(u"מזהה חשבון"_s, u"ID аккаунта"_s)},
                {u"description"_s, u"Starts with acct_."_s}, {u"required"_s, true}, {u"is_secret"_s, false}},
        };
    }
    if (scheme == Scheme::Key) {
        return {QJsonObject {{u"name"_s, u"api_key"_s}, {u"display_name"_s, u"API key"_s},
            {u"required"_s, true}, {u"is_secret"_s, true}}};
    }
    return {};
}

QJsonObject requirementsOf(const Standin &standin, const CatalogEntry &app)
{
    const Scheme scheme = schemeOf(app.slug);
    // Both flags start as false and the switch turns on at most one of them. The switch has no
    // default branch, so a compiler can warn when a new scheme is not handled.
    QJsonObject out {{u"name"_s, app.name}, {u"logo"_s, logoOf(standin, app.slug)}, {u"managed"_s, false},
        {u"no_auth"_s, false}, {u"fields"_s, fieldsOf(scheme)}};
    switch (scheme) {
    case Scheme::Managed:
        out.insert(u"managed"_s, true);
        out.insert(u"auth_scheme"_s, u"OAUTH2"_s);
        break;
    case Scheme::KeyThenOAuth:
        out.insert(u"auth_scheme"_s, u"API_KEY"_s);
        out.insert(u"auth_guide_url"_s, u"https://docs.example.com/keys/stripe"_s);
        out.insert(u"description"_s,
            u"Paste a restricted secret key and your account ID, then confirm in the window that opens."_s);
        out.insert(u"description_i18n"_s,
            texts(u"הדביקו מפתח סודי מוגבל ואת מזהה החשבון, ואשרו בחלון שנפתח."_s,
                u"Вставьте ограниченный секретный ключ и ID аккаунта, затем подтвердите в открывшемся окне."_s));
        break;
    case Scheme::Key:
        out.insert(u"auth_scheme"_s, u"API_KEY"_s);
        break;
    case Scheme::NoAuth:
        out.insert(u"no_auth"_s, true);
        out.insert(u"auth_scheme"_s, u"NO_AUTH"_s);
        break;
    }
    return out;
}

Reply requirements(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString slug = seen.queryItem(u"toolkit"_s);
    if (slug.isEmpty())
        return Reply::failure(400, u"bad request"_s, u"toolkit is required."_s);
    const CatalogEntry *app = entryOf(slug);
    // An app the catalogue does not know: only its name, as the service answers for those.
    const QJsonObject body = app ? requirementsOf(standin, *app) : QJsonObject {{u"name"_s, slug}};
    return connectPage(body, seen);
}

// ---- connecting

// The required fields the request left blank, in the form's order.
QJsonArray missingOf(const QJsonArray &fields, const QJsonObject &credentials)
{
    QJsonArray missing;
    for (const QJsonValue &value : fields) {
        const QJsonObject field = value.toObject();
        const QString name = field.value(u"name"_s).toString();
        // Values that are not strings read as empty, so a number counts as missing. With a filled
        // secret_key and an account_id of just spaces, the result is ["account_id"].
        if (field.value(u"required"_s).toBool() && credentials.value(name).toString().trimmed().isEmpty())
            missing.append(name);
    }
    return missing;
}

Reply connect(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body || !body->value(u"toolkit"_s).isString() || body->value(u"toolkit"_s).toString().isEmpty())
        return Reply::badRequest();
    const QString slug = body->value(u"toolkit"_s).toString().toLower();
    // Only a JSON true forces; the string "true" or a number does not.
    const bool force = body->value(u"force"_s).isBool() && body->value(u"force"_s).toBool();
    // The credentials are checked for presence only and never kept: the stand-in has no provider.
    const QJsonObject credentials = body->value(u"credentials"_s).toObject();

    const CatalogEntry *app = entryOf(slug);
    // Refusals that the client shows to the user come with status 200 and ok false. The 400 above
    // is kept for malformed requests.
    if (!app)
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"This app is not in the catalogue."_s}});

    ConnectState &state = standin.state<ConnectState>();
    UserConnections &user = connectionsOf(state, owner, seen.user);
    const std::optional<QJsonObject> held = connectionOfApp(user, slug);
    // Only a live connection stops here. The owner's failed HubSpot starts a new attempt, while
    // Gmail answers with ca_gmail_1 unless force is set; with force, a further connection is added
    // beside the old one.
    if (held && isLive(*held) && !force) {
        return Reply::json(200,
            {{u"ok"_s, true}, {u"kind"_s, u"already_connected"_s},
                {u"connection_id"_s, held->value(u"id"_s)}});
    }

    const Scheme scheme = schemeOf(slug);
    if (scheme == Scheme::NoAuth) {
        const QString id = addConnection(state, user, *app, u"ACTIVE"_s);
        return Reply::json(200, {{u"ok"_s, true}, {u"kind"_s, u"no_auth"_s}, {u"connection_id"_s, id}});
    }
    const QJsonArray fields = fieldsOf(scheme);
    const QJsonArray missing = missingOf(fields, credentials);
    // Managed apps have no fields, so they pass through here. For Stripe the form comes back, with
    // the names still missing, until every required field is filled.
    if (!missing.isEmpty()) {
        return Reply::json(200,
            {{u"ok"_s, false}, {u"status"_s, u"needs_credentials"_s}, {u"fields"_s, fields},
                {u"missing"_s, missing}});
    }
    // A key is enough for this scheme. KeyThenOAuth has to carry on to the pending attempt below,
    // although its keys are complete.
    if (scheme == Scheme::Key) {
        const QString id = addConnection(state, user, *app, u"ACTIVE"_s);
        return Reply::json(200, {{u"ok"_s, true}, {u"kind"_s, u"api_key"_s}, {u"connection_id"_s, id}});
    }

    // OAuth: the attempt joins the list once the provider has answered (see connectionStatus).
    const QString id = u"ca_"_s + QString::number(state.nextId++);
    // Attempts are kept per user, so an id can be polled only by the user who started it. Several
    // attempts for one app can run side by side, each under its own id.
    state.pending[seen.user].insert(id, Pending {slug, 0});
    // Leads to providerWindow. Loading that page does not settle the attempt; only the status
    // reads do.
    const QString redirect = standin.base().toString() + u"/oauth/"_s + slug + u"?connection="_s + id;
    return Reply::json(200,
        {{u"ok"_s, true}, {u"kind"_s, u"oauth"_s}, {u"status"_s, u"INITIATED"_s},
            {u"redirect_url"_s, redirect}, {u"connection_id"_s, id}});
}

Reply connectionStatus(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString id = seen.queryItem(u"id"_s);
    if (id.isEmpty())
        return Reply::failure(400, u"bad request"_s, u"id is required."_s);
    ConnectState &state = standin.state<ConnectState>();
    UserConnections &user = connectionsOf(state, owner, seen.user);
    QHash<QString, Pending> &pending = state.pending[seen.user];

    const auto attempt = pending.find(id);
    if (attempt != pending.end()) {
        // The count is raised before it is compared: reads 1, 2 and 3 answer INITIATED and the
        // fourth settles the attempt.
        if (++attempt->polls <= pendingPolls)
            return Reply::json(200, {{u"id"_s, id}, {u"status"_s, u"INITIATED"_s}});
        // The reference leads into the static catalogue and not into the attempt, so it is still
        // valid after the erase on the next line.
        const CatalogEntry &app = *entryOf(attempt->slug);
        pending.erase(attempt);
        if (app.slug == u"brokenapp"_s) {
            user.connections.append(connection(id, app.name, app.slug, app.slug, u"FAILED"_s));
            return Reply::json(200, {{u"id"_s, id}, {u"status"_s, u"FAILED"_s}});
        }
        user.connections.append(connection(id, app.name, app.slug, app.slug, u"ACTIVE"_s));
        return Reply::json(200, {{u"id"_s, id}, {u"status"_s, u"ACTIVE"_s}});
    }
    // Prepared and settled connections are answered from the list, so further reads after the
    // fourth keep giving the final status.
    for (const QJsonObject &connection : user.connections) {
        if (connection.value(u"id"_s).toString() == id)
            return Reply::json(200, {{u"id"_s, id}, {u"status"_s, connection.value(u"status"_s)}});
    }
    return Reply::failure(404, u"not_found"_s, u"No such connection."_s);
}

// Removes one of the user's connections. Those of "brokenapp" cannot be removed: the answer is a
// 500 and the connection stays, so a refused disconnect can be tried from the app.
Reply disconnect(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body || !body->value(u"id"_s).isString() || body->value(u"id"_s).toString().isEmpty())
        return Reply::failure(400, u"bad request"_s, u"id is required."_s);
    const QString id = body->value(u"id"_s).toString();
    UserConnections &user = connectionsOf(standin.state<ConnectState>(), owner, seen.user);
    // Only the list is searched, so an attempt that is still pending is not found and gives a 404.
    for (qsizetype at = 0; at < user.connections.size(); ++at) {
        if (user.connections.at(at).value(u"id"_s).toString() != id)
            continue;
        // Checked before the removal, so the refused connection keeps its place and its FAILED
        // status.
        if (slugOf(user.connections.at(at)) == u"brokenapp"_s)
            return Reply::failure(
                500, u"server_error"_s, u"The provider did not let go of this connection."_s);
        user.connections.removeAt(at);
        return Reply::json(200, {{u"ok"_s, true}});
    }
    return Reply::failure(404, u"not_found"_s, u"No such connection."_s);
}

// ---- pages anyone may load

// Only slugs of the catalogue's alphabet are looked up, so no path trick ("..", "/", "?") names a
// file or reaches the page.
std::optional<QString> slugIn(const QString &path, const QString &pattern)
{
    // QRegularExpression finds a match anywhere in the text, so the pattern must bring its own
    // anchors. It also needs one capture group, which becomes the slug.
    const QRegularExpression shape(pattern);
    const QRegularExpressionMatch match = shape.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

Reply notFoundPage()
{
    return {404, "text/html; charset=utf-8",
        "<!doctype html>\n<html><head><title>404 Not Found</title></head>\n"
        "<body><h1>Not Found</h1><p>The requested URL was not found on this server.</p></body></html>\n",
        {}, false};
}

// The capital letters in a 5 x 7 grid, one row a byte, the leftmost column in bit 4.
constexpr std::array<std::array<quint8, 7>, 26> capitals {{
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
}};

// The app's logo: its initial in white on a rounded tile whose colour comes from the slug, so
// logos tell apart at a glance and never look like the client's own stand-in for a missing one.
QByteArray logoPng(const QString &slug)
{
    // FNV-1a, not qHash: the same slug gives the same logo on every machine.
    quint32 seed = 2166136261u;
    // The multiplication is meant to wrap at 32 bits; unsigned overflow is well defined and the
    // hash depends on it.
    for (const QChar c : slug)
        seed = (seed ^ c.unicode()) * 16777619u;
    // Each channel lies between 40 and 189, so the tile is never close to white and the white
    // initial stays readable.
    const auto channel = [seed](int shift) { return quint8(40 + (seed >> shift) % 150); };
    const Rgb fill {channel(0), channel(8), channel(16)};
    constexpr Rgb ground {255, 255, 255};
    constexpr Rgb ink {255, 255, 255};
    const CatalogEntry *app = logoEntryOf(slug);
    const QString name = app ? app->name : slug;
    const QChar first = name.isEmpty() ? QChar() : name.front().toUpper();
    // Names that start with a digit or a letter outside A to Z, and empty names, get a plain tile
    // without an initial.
    const bool drawn = first >= u'A' && first <= u'Z';
    // Index 0 only keeps the access within the table when there is no initial; the test of drawn
    // further down stops that glyph from showing.
    const std::array<quint8, 7> &glyph = capitals[drawn ? first.unicode() - u'A' : 0];
    constexpr int size = 64;
    constexpr int corner = 14;
    constexpr int cell = 6; // one dot of the grid
    // Centres the grid: 5 dots of 6 pixels are 30 wide, which leaves 17 on the left, and 7 dots
    // are 42 high, which leaves 11 on top.
    constexpr int left = (size - 5 * cell) / 2;
    constexpr int top = (size - 7 * cell) / 2;
    return SampleFiles::png(size, size, [&](int x, int y) {
        // Outside the rounded corners the tile shows the light ground logos are drawn for.
        const int cx = std::clamp(x, corner, size - 1 - corner);
        // The clamped point is the nearest one in the square from 14 to 49. Pixel (0, 0) is 14
        // away on both axes, 392 squared against 196, and becomes ground; (0, 30) is 14 away on
        // one axis only and stays part of the tile.
        const int cy = std::clamp(y, corner, size - 1 - corner);
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > corner * corner)
            return ground;
        const int column = (x - left) / cell;
        const int row = (y - top) / cell;
        // The tests of x and y against the margins are needed because integer division rounds
        // towards zero: x = 12 would give column 0 as well. From x = 17 to 46 the columns run from
        // 0 to 4, and x = 47 gives 5, which is outside.
        const bool inGrid = drawn && x >= left && y >= top && column < 5 && row < 7;
        return inGrid && (glyph[size_t(row)] >> (4 - column) & 1) ? ink : fill;
    });
}

Reply logo(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<QString> slug = slugIn(seen.path, uR"(^logo/([A-Za-z0-9_-]{1,64})\.png$)"_s);
    const CatalogEntry *app = slug ? logoEntryOf(*slug) : nullptr;
    if (!app)
        return notFoundPage();
    // The picture is made from the stored slug, not the requested one, so "GITHUB.png" and
    // "github.png" have the same colour. Clients may keep it for a day.
    return {200, "image/png", logoPng(app->slug), {{"Cache-Control", "max-age=86400"}}, false};
}

Reply providerWindow(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // Lower case only, which fits the address that connect builds. The connection id in the query
    // is not read here.
    const std::optional<QString> slug = slugIn(seen.path, uR"(^oauth/([a-z0-9_-]{1,64})$)"_s);
    const CatalogEntry *app = slug ? entryOf(*slug) : nullptr;
    if (!app)
        return notFoundPage();
    // The name is the catalogue's own text, never the request's.
    const QByteArray name = app->name.toHtmlEscaped().toUtf8();
    QByteArray page = "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Sign in to " + name
        + "</title></head>\n<body><h1>" + name
        + "</h1><p>Access granted. You can close this window and go back to the app.</p></body></html>\n";
    return {200, "text/html; charset=utf-8", page, {}, false};
}

} // namespace

void connectRoutes(Standin &standin, const Standin::Demo &demo)
{
    // Copied into the handlers, so they do not hold on to demo. The server itself is captured by
    // reference and has to outlive its routes.
    const QString owner = demo.owner;
    standin.route(u"webapi/composio/connections"_s,
        [&standin, owner](const Seen &seen) { return connections(standin, owner, seen); });
    standin.route(u"webapi/composio/apps"_s,
        [&standin, owner](const Seen &seen) { return apps(standin, owner, seen); });
    // Takes no owner, as the requirements are the same for every user.
    standin.route(u"webapi/composio/requirements"_s,
        [&standin](const Seen &seen) { return requirements(standin, seen); });
    standin.route(u"webapi/composio/connect"_s,
        [&standin, owner](const Seen &seen) { return connect(standin, owner, seen); });
    standin.route(u"webapi/composio/connection"_s,
        [&standin, owner](const Seen &seen) { return connectionStatus(standin, owner, seen); });
    standin.route(u"webapi/composio/disconnect"_s,
        [&standin, owner](const Seen &seen) { return disconnect(standin, owner, seen); });
    whatsappRoutes(standin, demo);
    terminalRoutes(standin, demo);
    codexRoutes(standin, demo);
    claudeRoutes(standin, demo);
    automationRoutes(standin, demo);
    lodestarRoutes(standin, demo);
    lodestarDeviceRoutes(standin, demo);
    // These two are open to anyone, and their handlers do not look at the user.
    standin.route(u"logo/*"_s, logo, Standin::Access::Anyone);
    standin.route(u"oauth/*"_s, providerWindow, Standin::Access::Anyone);
}

} // namespace standin
