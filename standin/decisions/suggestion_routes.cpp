/*
 * Records which suggestions each user has dismissed or set building, and applies that to a list of
 * suggestions. The POST route only changes two sets of ids per user; decidedSuggestions() reads
 * them when a list is made, so the suggestions themselves are never stored or altered here. Ids
 * are not checked against any list, so a decision on an unknown id is accepted.
 */
#include "standin/decisions/suggestion_routes.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace suggestion_fixtures {

const QString suggestionsPath = u"webapi/learning-loops/suggestions"_s;

struct SuggestionDecisions
{
    QSet<QString> dismissed;
    QSet<QString> building;
};

struct SuggestionState
{
    QHash<QString, SuggestionDecisions> accounts; // by user name
};

// Adds an empty record for a user seen for the first time, so reading a list needs no earlier
// decision.
SuggestionDecisions &decisionsOf(Standin &standin, const QString &user)
{
    return standin.state<SuggestionState>().accounts[user];
}

} // namespace suggestion_fixtures

QJsonArray decidedSuggestions(Standin &standin, const QString &user, const QJsonArray &suggestions)
{
    using namespace suggestion_fixtures;
    const SuggestionDecisions &decisions = decisionsOf(standin, user);
    QJsonArray out;
    for (const QJsonValue &value : suggestions) {
        QJsonObject suggestion = value.toObject();
        const QString id = suggestion.value(u"id"_s).toString();
        // Dismissal is tested first, so an id in both sets stays out of the list.
        if (decisions.dismissed.contains(id))
            continue;
        if (decisions.building.contains(id))
            suggestion.insert(u"status"_s, u"building"_s);
        out.append(suggestion);
    }
    return out;
}

void suggestionRoutes(Standin &standin)
{
    using namespace suggestion_fixtures;
    standin.route(suggestionsPath + u"/*"_s, [&standin](const Standin::Seen &seen) {
        const QString rest = seen.path.mid(suggestionsPath.size() + 1);
        // The slash is looked for before decoding, so an escaped one ("a%2Fb") still counts as a
        // single segment and becomes part of the id.
        if (rest.isEmpty() || rest.contains(u'/'))
            return Reply::failure(404, u"not_found"_s, u"No suggestion of that id."_s);
        if (seen.method != "POST")
            return Reply::wrongMethod();
        const std::optional<QJsonObject> body = objectOf(seen.body);
        if (!body)
            return Reply::badRequest();
        const QString id = QUrl::fromPercentEncoding(rest.toUtf8());
        const QString action = body->value(u"action"_s).toString();
        SuggestionDecisions &decisions = decisionsOf(standin, seen.user);
        if (action == u"dismiss") {
            decisions.dismissed.insert(id);
            // An id that was building is taken out of that set too, so a later build of it is not
            // refused as already running.
            decisions.building.remove(id);
        } else if (action == u"build") {
            // The list's own fixture that is building already counts too.
            if (decisions.building.contains(id) || id == u"s-digest")
                return Reply::json(409, {{u"error"_s, u"already_building"_s}});
            decisions.building.insert(id);
        } else {
            return Reply::failure(400, u"bad_request"_s, u"The action must be build or dismiss."_s);
        }
        return Reply::json(200, {{u"ok"_s, true}});
    });
}

} // namespace standin
