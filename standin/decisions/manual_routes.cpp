/*
 * Serves a fixed manual to the owner and lets other code count its rules. The handler and
 * manualRuleCount() both build the document through manual(), so the count follows the text when a
 * rule is added or removed. Nothing is kept between calls.
 */
#include "standin/decisions/manual_routes.h"

#include <QJsonArray>
#include <QJsonObject>

#include "standin/reply.h"
#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace manual_fixtures {

// The number is optional and its key is left out when empty; every rule below passes one.
QJsonObject rule(std::optional<int> n, const QString &title, const QString &body)
{
    QJsonObject out {{u"title"_s, title}, {u"body"_s, body}};
    if (n)
        out.insert(u"n"_s, *n);
    return out;
}

QJsonObject manual()
{
    // Numbers run on across sections, 1 to 5, instead of restarting, so a rule inserted early
    // means renumbering those after it by hand.
    const QJsonArray sections {
        QJsonObject {{u"title"_s, u"Decide small"_s},
            {u"rules"_s,
                QJsonArray {rule(1, u"One choice per system"_s,
                                u"A system picks from a closed list and nothing else."_s),
                    rule(2, u"Say why"_s, u"Every decision carries the reason it was taken."_s)}}},
        QJsonObject {{u"title"_s, u"Measure first"_s},
            {u"rules"_s,
                QJsonArray {rule(3, u"Hold out cases"_s,
                                u"Keep a tenth of the cases aside and score on them only."_s),
                    rule(4, u"Watch the cost"_s,
                        u"A system that costs more than the call it replaces is off."_s)}}},
        QJsonObject {{u"title"_s, u"Fall back"_s},
            {u"rules"_s,
                QJsonArray {
                    rule(5, u"Switch off cleanly"_s, u"Off means the usual path takes over at once."_s)}}}};
    return {{u"title"_s, u"Rux engineering manual"_s},
        {u"intro"_s, u"These rules hold for every new Rux system, whoever builds it."_s},
        {u"updated"_s, demoStamp(u"2026-12-01"_s)}, {u"sections"_s, sections},
        {u"checklist"_s,
            QJsonArray {u"A closed list of choices"_s, u"A held-out set"_s, u"A switch that falls back"_s}}};
}

} // namespace manual_fixtures

int manualRuleCount()
{
    // Sums the sizes of the rules arrays, 2 + 2 + 1 = 5. It ignores the n values, so a gap in the
    // numbering would not alter the result, and a section without rules adds 0.
    int rules = 0;
    for (const QJsonValue &section : manual_fixtures::manual().value(u"sections"_s).toArray())
        rules += int(section[u"rules"_s].toArray().size());
    return rules;
}

void manualRoutes(Standin &standin)
{
    standin.route(u"webapi/learning-loops/manual"_s, [&standin](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // An unknown user is refused just like a member, and the body is built only after this
        // test.
        const Accounts::User *user = standin.accounts().user(seen.user);
        if (!user || user->role != u"owner")
            return Reply::failure(403, u"forbidden"_s, u"The manual is the owner's."_s);
        return Reply::page(compactJson(manual_fixtures::manual()), seen.header("x-qv-have"));
    });
}

} // namespace standin
