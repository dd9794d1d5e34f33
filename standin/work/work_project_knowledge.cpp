/*
 * Adds and deletes the knowledge entries of a project and prepares them for a given viewer.
 * projectKnowledge() picks the action from the method and from whether an entry id was given; both
 * actions edit a copy of the "knowledge" array and store it back only once all checks have passed.
 * mayDelete() decides both the actual deletion and the `can_delete` flag, so what a viewer is
 * shown agrees with what a request may do.
 */
#include "standin/work/work_project_knowledge.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "standin/chat/chat_query.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

// Both limits are inclusive and counted by graphemes(): the title after trimming, the body as
// sent.
constexpr qsizetype titleLimit = 160;
constexpr qsizetype bodyLimit = 8000;

const QStringList &kinds()
{
    static const QStringList list {
        u"decision"_s, u"convention"_s, u"architecture"_s, u"limitation"_s, u"bug"_s, u"note"_s};
    return list;
}

// People are named by their account behind "u-", as in a project's team.
QString personId(const QString &account)
{
    return u"u-"_s + account;
}

// User-perceived characters, as the service counts its limits.
qsizetype graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and returns -1 past the last boundary, so empty text counts 0. A
    // letter followed by a combining accent is two UTF-16 units but counts as one.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// An entry without an author yields an empty id, which never equals "u-" plus an account, so only
// the owner may delete it.
bool mayDelete(const WorkProjects::Project &project, const QJsonObject &entry, const QString &viewer)
{
    return viewer == project.owner
        || entry.value(u"author"_s).toObject().value(u"id"_s).toString() == personId(viewer);
}

Reply addEntry(Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project)
{
    const auto body = objectOf(seen.body);
    if (!body)
        return Reply::failure(400, u"bad_request"_s, u"The body is not a JSON object."_s);
    const QJsonValue kind = body->value(u"kind"_s);
    if (!kind.isString() || !kinds().contains(kind.toString()))
        return Reply::failure(400, u"bad_request"_s, u"Choose one of the kinds."_s);
    const QJsonValue title = body->value(u"title"_s);
    if (!title.isString() || title.toString().trimmed().isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"An entry needs a title."_s);
    if (graphemes(title.toString().trimmed()) > titleLimit)
        return Reply::failure(400, u"bad_request"_s, u"The title is too long."_s);
    const QJsonValue text = body->value(u"body"_s);
    // The body is optional: a missing or null one passes and is stored as an empty string, whereas
    // a number or an object is refused.
    if (!text.isUndefined() && !text.isNull() && !text.isString())
        return Reply::failure(400, u"bad_request"_s, u"body must be text."_s);
    if (graphemes(text.toString()) > bodyLimit)
        return Reply::failure(400, u"bad_request"_s, u"The details are too long."_s);

    QJsonArray entries = project.fields.value(u"knowledge"_s).toArray();
    // Checked after the body, so a malformed request to a full project still answers 400, not 409.
    // With a limit of 100 the hundredth entry is accepted and the next one refused.
    if (entries.size() >= standin.state<WorkKnowledge>().limit)
        return Reply::failure(409, u"knowledge_full"_s);
    // Ids are unique across every project, as the service's are.
    qint64 id = 1000;
    // Takes one more than the highest id held by any project: if that is 1204, the new entry gets
    // 1205. With no ids of 1000 or above it gets 1000.
    for (const WorkProjects::Project &held : std::as_const(standin.state<WorkProjects>().projects)) {
        for (const QJsonValue &value : held.fields.value(u"knowledge"_s).toArray())
            id = std::max(id, value.toObject().value(u"id"_s).toInteger() + 1);
    }
    const WorkProjects &state = standin.state<WorkProjects>();
    // The stored `can_delete` is true because the author is the one reading this answer;
    // knowledgeSeenBy() works it out afresh for other viewers.
    const QJsonObject entry {{u"id"_s, id}, {u"kind"_s, kind.toString()},
        {u"title"_s, title.toString().trimmed()}, {u"body"_s, text.toString()},
        {u"author"_s, QJsonObject {{u"id"_s, personId(seen.user)}, {u"name"_s, state.nameOf(seen.user)}}},
        {u"created_at"_s, standin.state<WorkState>().now()}, {u"can_delete"_s, true}};
    // Prepending keeps the newest entry first, the order in which the array is handed out.
    entries.prepend(entry);
    project.fields.insert(u"knowledge"_s, entries);
    return Reply::json(200, {{u"ok"_s, true}, {u"entry"_s, entry}});
}

Reply deleteEntry(const Standin::Seen &seen, WorkProjects::Project &project, const QString &entry)
{
    const auto id = wholeNumber(entry);
    QJsonArray entries = project.fields.value(u"knowledge"_s).toArray();
    // An id that is not a whole number ends up like an unknown one, at end(), and gets the same
    // 404. Past that check `id` therefore holds a value.
    const auto found = id
        ? std::find_if(entries.begin(), entries.end(),
            [&](const QJsonValue &value) { return value.toObject().value(u"id"_s).toInteger() == *id; })
        : entries.end();
    if (found == entries.end())
        return Reply::failure(404, u"not_found"_s, u"No such entry."_s);
    if (!mayDelete(project, found->toObject(), seen.user))
        return Reply::failure(
            403, u"forbidden"_s, u"Only its author or the project's owner can delete this."_s);
    entries.erase(found);
    project.fields.insert(u"knowledge"_s, entries);
    return Reply::json(200, {{u"ok"_s, true}, {u"deleted"_s, *id}});
}

} // namespace

Reply projectKnowledge(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QString &entry)
{
    if (entry.isEmpty())
        return seen.method == "POST" ? addEntry(standin, seen, project) : Reply::wrongMethod();
    return seen.method == "DELETE" ? deleteEntry(seen, project, entry) : Reply::wrongMethod();
}

QJsonArray knowledgeSeenBy(const WorkProjects::Project &project, const QString &viewer)
{
    QJsonArray entries = project.fields.value(u"knowledge"_s).toArray();
    for (qsizetype at = 0; at < entries.size(); ++at) {
        QJsonObject entry = entries.at(at).toObject();
        // Overwrites the stored flag in a copy, so one viewer's rights never reach the project's
        // own field.
        entry.insert(u"can_delete"_s, mayDelete(project, entry, viewer));
        entries[at] = entry;
    }
    return entries;
}

} // namespace standin
