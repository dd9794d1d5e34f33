/*
 * Changes a project's row one request at a time and searches a fixed directory of WhatsApp
 * contacts. projectDetails() checks method, owner and body, then uses the body's single key to
 * choose between moving the project, writing notes, and linking or unlinking a contact. Links are
 * kept in the project's "connections" field and identified by jid. The search reads only the
 * directory, so its results do not depend on the account or on what is already linked.
 */
#include "standin/work/work_project_links.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

#include "standin/chat/chat_query.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

// One row of the directory. The pointers refer to string literals, so they stay valid for the
// whole run and can be handed out freely.
struct Contact
{
    const char16_t *jid;
    const char16_t *name;
    const char16_t *kind;
};

// The people and groups of the connected WhatsApp account, as its search finds them: Hebrew and
// English names, and names holding the characters a query value must escape.
constexpr Contact directory[] = {
    {u"447700900123@s.whatsapp.net", u"Tom (North Roofs)", u"person"},
    {u"120363025@g.us", u"Our street", u"group"},
    {u"447700900124@s.whatsapp.net", u"Levi & Sons", u"person"},
    {u"447700900125@s.whatsapp.net", u"Top Tile", u"person"},
    {u"447700900126@s.whatsapp.net", u"Anna Weiss", u"person"},
    {u"447700900127@s.whatsapp.net", u"Mark Weiss", u"person"},
    {u"447700900128@s.whatsapp.net", u"Dr. Sarah Cohen", u"person"},
    {u"447700900129@s.whatsapp.net", u"Plus+ Gym", u"person"},
    {u"447700900130@s.whatsapp.net", u"Who's in? Tennis", u"person"},
    {u"447700900131@s.whatsapp.net", u"Ilya Sokolov", u"person"},
    {u"447700900132@s.whatsapp.net", u"Grandma", u"person"},
    {u"447700900133@s.whatsapp.net", u"Council planning desk", u"person"},
    {u"120363026@g.us", u"Roof repair crew", u"group"},
    {u"120363027@g.us", u"C++ meetup", u"group"},
    {u"120363028@g.us", u"#weekend hikes", u"group"},
    {u"120363029@g.us", u"Book club", u"group"},
    {u"120363030@g.us", u"Family trip 2026", u"group"},
    {u"120363031@g.us", u"Parents 3B", u"group"},
    {u"120363032@g.us", u"Pottery & kilns", u"group"},
    {u"972500000101@s.whatsapp.net", u"דנה מזרחי", u"person"},
    {u"972500000102@s.whatsapp.net", u"יוסי הנגר", u"person"},
    {u"972500000103@s.whatsapp.net", u"אמא", u"person"},
    {u"972500000104@s.whatsapp.net", u"רונית – רואת חשבון", u"person"},
    {u"972500000105@s.whatsapp.net", u"אבי החשמלאי", u"person"},
    {u"972500000106@s.whatsapp.net", u"מיכל Levi", u"person"},
    {u"120363040@g.us", u"ועד הבית", u"group"},
    {u"120363041@g.us", u"שיפוץ המטבח", u"group"},
    {u"120363042@g.us", u"הורים כיתה ג׳", u"group"},
    {u"120363043@g.us", u"משפחה 👨‍👩‍👧", u"group"},
    {u"120363044@g.us", u"Tel Aviv runners רצים", u"group"},
};

// Needs the exact jid, case included. The result points into the static directory, so nobody has
// to free it; null means there is no such contact.
const Contact *contactOf(const QString &jid)
{
    for (const Contact &contact : directory) {
        if (jid == QStringView(contact.jid))
            return &contact;
    }
    return nullptr;
}

// The 400 answer shared by the checks here; the detail tells the client what was wrong with its
// request.
Reply refusal(const QString &detail)
{
    return Reply::failure(400, u"bad_request"_s, detail);
}

// Changes the project only when the target is found among the workspaces, so a refused move leaves
// it where it was.
Reply moveTo(Standin &standin, WorkProjects::Project &project, const QJsonValue &value)
{
    const auto target = integerOf(value);
    if (!target)
        return refusal(u"workspace_id must be a whole number."_s);
    // Only one of the owner's own workspaces: never "Shared with me", never another account's.
    for (const WorkProjects::Workspace &workspace :
        standin.state<WorkProjects>().workspacesOf(project.owner)) {
        if (workspace.id == *target) {
            project.workspace = *target;
            return Reply::json(200, {{u"ok"_s, true}, {u"workspace_id"_s, *target}});
        }
    }
    return refusal(u"No such workspace."_s);
}

// Links a contact of the directory to the project, or updates the link that is already there.
// Nothing is written until the request is complete and the contact is known.
Reply link(WorkProjects::Project &project, const QJsonValue &value)
{
    const QJsonObject asked = value.toObject();
    const QStringList keys {u"query"_s, u"jid"_s, u"role"_s, u"rule"_s};
    for (const QString &key : keys) {
        // All four keys must be present as text, but empty text passes, so a contact can be linked
        // without a role or rule. The query is required yet not stored with the link.
        if (!value.isObject() || !asked.value(key).isString())
            return refusal(u"connection needs query, jid, role and rule as text."_s);
    }
    const QString jid = asked.value(u"jid"_s).toString();
    const Contact *contact = contactOf(jid);
    if (!contact)
        return Reply::failure(404, u"not_found"_s, u"No such contact on the connected WhatsApp."_s);
    // Name and kind come from the directory rather than from the request, so a client cannot link
    // a contact under another name.
    const QJsonObject linked {{u"jid"_s, jid}, {u"name"_s, QString::fromUtf16(contact->name)},
        {u"kind"_s, QString::fromUtf16(contact->kind)}, {u"role"_s, asked.value(u"role"_s)},
        {u"rule"_s, asked.value(u"rule"_s)}};
    // Linking again replaces the role and rules in place.
    QJsonArray connections = project.fields.value(u"connections"_s).toArray();
    bool replaced = false;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        if (connections.at(i).toObject().value(u"jid"_s).toString() == jid) {
            // Replacing by position keeps the order of the list, so a contact that is linked again
            // does not jump to the end.
            connections.replace(i, linked);
            replaced = true;
        }
    }
    if (!replaced)
        connections.append(linked);
    // `connections` is a copy of the field; without this line neither a replaced nor an appended
    // link would be kept.
    project.fields.insert(u"connections"_s, connections);
    return Reply::json(200, {{u"ok"_s, true}});
}

// Looks only at the project's own links, not at the directory, so a link can be removed even if
// the directory does not hold its jid.
Reply unlink(WorkProjects::Project &project, const QJsonValue &value)
{
    if (!value.isString())
        return refusal(u"remove_connection must be a jid."_s);
    QJsonArray connections = project.fields.value(u"connections"_s).toArray();
    for (qsizetype i = 0; i < connections.size(); ++i) {
        if (connections.at(i).toObject().value(u"jid"_s).toString() == value.toString()) {
            // Later elements move down by one here, which would upset the loop's index if it went
            // on; the function returns straight after storing the array.
            connections.removeAt(i);
            project.fields.insert(u"connections"_s, connections);
            return Reply::json(200, {{u"ok"_s, true}});
        }
    }
    return Reply::failure(404, u"not_found"_s, u"That contact is not linked to this project."_s);
}

Reply searchConnections(const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString query = seen.queryItem(u"q"_s).trimmed();
    // Counts UTF-16 units after trimming: " a " is one character long and refused, and so is a
    // missing q.
    if (query.size() < 2)
        return refusal(u"Type at least two characters."_s);
    QJsonArray found;
    for (const Contact &contact : directory) {
        const QString name = QString::fromUtf16(contact.name);
        // Names match anywhere and in either case: "roof" finds "Roof repair crew" as well as a
        // name holding "Roofs". A jid matches only from its beginning, so typing the first digits
        // of a number works while digits from its middle find nothing.
        if (name.contains(query, Qt::CaseInsensitive) || QStringView(contact.jid).startsWith(query)) {
            // Role and rule are sent empty, even for a contact that is already linked, so that a
            // result has the same fields as a stored link.
            found.append(QJsonObject {{u"jid"_s, QString::fromUtf16(contact.jid)}, {u"name"_s, name},
                {u"kind"_s, QString::fromUtf16(contact.kind)}, {u"role"_s, QString()},
                {u"rule"_s, QString()}});
        }
    }
    // A search without matches is still a success and answers 200 with an empty list.
    return Reply::json(200, {{u"connections"_s, found}});
}

} // namespace

// Since only the owner gets past the checks, the functions called from here do not test ownership
// again.
Reply projectDetails(Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (project.owner != seen.user)
        return Reply::failure(403, u"forbidden"_s, u"Only the project's owner can do that."_s);
    const auto body = objectOf(seen.body);
    // One change per request, as the client sends them.
    if (!body || body->size() != 1)
        return refusal(u"Send exactly one change."_s);
    // The size check above guarantees that there is a first member to read.
    const QString key = body->begin().key();
    const QJsonValue value = body->begin().value();
    if (key == u"workspace_id"_s)
        return moveTo(standin, project, value);
    // For the notes the request's key is also the name of the project's field. Empty text is
    // accepted and clears the notes.
    if (key == u"device_notes"_s || key == u"supplier_notes"_s) {
        if (!value.isString())
            return refusal(key + u" must be text."_s);
        project.fields.insert(key, value);
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (key == u"connection"_s)
        return link(project, value);
    if (key == u"remove_connection"_s)
        return unlink(project, value);
    return refusal(u"Unknown change: "_s + key);
}

// Registers only the search, which belongs to no project; projectDetails() needs a project that
// its caller has already found.
void workProjectLinksRoutes(Standin &standin)
{
    standin.route(u"webapi/project-connections"_s, &searchConnections);
}

} // namespace standin
