/*
 * Turns the reply of the site list into plain values and builds the JSON bodies that are posted
 * back to the same path. Decoding goes from the outside in: the list decodes its rows, a row its
 * connection and actions, an action its last run. The values then answer small questions for the
 * page, such as which rail a site is on or which text suits a language. The body builders share
 * one base and only make JSON, so nothing is sent until a body is handed to post or attempt, which
 * differ in how a failure comes back: thrown or as text.
 */
#include "knowledge/portal/site_apis.h"

#include <algorithm>
#include <exception>

#include "core/lang.h"
#include "net/act.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace {

// An empty text has no character to fail the loop, so it is blank too. " \t" is blank, "\n" is
// not.
bool blank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

QJsonObject baseOf(const QString &op, const QString &site)
{
    QJsonObject body;
    body.insert(u"op"_s, op);
    body.insert(u"site"_s, site);
    return body;
}

} // namespace

SiteApis::Connection SiteApis::Connection::decode(const Json &json)
{
    Fields<Connection> f(json);
    // The values are matched to the members by position, so the order here must follow the struct.
    // Three of them are bool: swapping two would still compile and quietly mix up the kinds of
    // sign-in.
    return {f.lax<QString>(u"user"_s), f.lax<bool>(u"password"_s), f.lax<bool>(u"cookies"_s),
        f.lax<bool>(u"token"_s)};
}

SiteApis::Last SiteApis::Last::decode(const Json &json)
{
    Fields<Last> f(json);
    return {f.lax<bool>(u"ok"_s), f.lax<QString>(u"error"_s), f.lax<double>(u"at"_s),
        f.lax<double>(u"seconds"_s)};
}

SiteApis::Action SiteApis::Action::decode(const Json &json)
{
    Fields<Action> f(json);
    // Filled by position as well. The name is the one field read with req, since a run cannot be
    // addressed without it.
    return {f.req<QString>(u"name"_s), f.lax<QString>(u"title"_s), f.opt<ByLanguage>(u"titles"_s),
        f.lax<bool>(u"writes"_s), f.lax<QStringList>(u"params"_s), f.lax<bool>(u"verified"_s),
        f.lax<double>(u"verified_at"_s), f.opt<Last>(u"last"_s), f.lax<QStringList>(u"result_lines"_s)};
}

QString SiteApis::Action::description(const QString &code) const
{
    // The fallback is for a missing language only: a language that is present with an empty text
    // gives that empty text, not the title.
    if (titles && titles->contains(code))
        return titles->value(code);
    return title;
}

SiteApis::SiteRow SiteApis::SiteRow::decode(const Json &json)
{
    Fields<SiteRow> f(json);
    return {f.req<QString>(u"id"_s), f.req<QString>(u"name"_s), f.lax<QString>(u"url"_s),
        f.lax<QString>(u"category"_s), f.lax<QString>(u"rail"_s), f.lax<QStringList>(u"auth"_s),
        f.lax<QString>(u"state"_s), f.lax<QString>(u"note"_s), f.opt<ByLanguage>(u"notes"_s),
        f.opt<ByLanguage>(u"category_title"_s), f.lax<QList<ByLanguage>>(u"workflow"_s),
        f.lax<bool>(u"running"_s), f.opt<Connection>(u"connection"_s), f.lax<QList<Action>>(u"actions"_s)};
}

QString SiteApis::SiteRow::railKey() const
{
    // Exact words: "Browser" is some other rail, hence direct.
    if (!rail.isEmpty())
        return rail == browserRail() ? browserRail() : directRail();
    // Reached only with an empty rail. One sign-in word is enough: {"token", "cookies"} gives
    // browser, while {"token"} or an empty list gives direct.
    const bool signsIn
        = auth.contains(u"password"_s) || auth.contains(u"cookies"_s) || auth.contains(u"agent"_s);
    return signsIn ? browserRail() : directRail();
}

QString SiteApis::SiteRow::shownNote(const QString &code) const
{
    if (notes && notes->contains(code))
        return notes->value(code);
    return note;
}

QString SiteApis::SiteRow::shownCategory(const QString &code) const
{
    // There is no second choice here, unlike the note: a missing language gives an empty text, and
    // the card then leaves the category out.
    return categoryTitle ? categoryTitle->value(code) : QString();
}

QStringList SiteApis::SiteRow::steps(const QString &code) const
{
    QStringList out;
    out.reserve(workflow.size());
    // Each step yields one text, even an empty one, so the numbers on the card agree with the step
    // count in its label.
    for (const ByLanguage &step : workflow) {
        if (step.contains(code))
            out.append(step.value(code));
        else
            out.append(step.value(u"en"_s));
    }
    return out;
}

const SiteApis::Action *SiteApis::SiteRow::verifyAction() const
{
    for (const Action &action : actions) {
        // The pointer leads into this row's own list, so it is good only while the row lives and
        // its actions stay unchanged.
        if (action.name == u"verify")
            return &action;
    }
    return nullptr;
}

SiteApis SiteApis::decode(const Json &json)
{
    Fields<SiteApis> f(json);
    return {f.lax<QList<SiteRow>>(u"sites"_s)};
}

QString SiteApis::path()
{
    return u"webapi/site-apis"_s;
}

QString SiteApis::browserRail()
{
    return u"browser"_s;
}

QString SiteApis::directRail()
{
    return u"direct"_s;
}

QJsonObject SiteApis::args(const QStringList &params, const QStringList &typed)
{
    QJsonObject out;
    // Stopping at the shorter list keeps both lookups in range. With params {a, b, c} and typed
    // {"1", " "} two pairs are looked at and only a = "1" goes out.
    const qsizetype common = std::min(params.size(), typed.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Only spaces and tabs make a text blank: a line break is something typed.
        if (!blank(typed.at(i)))
            out.insert(params.at(i), typed.at(i));
    }
    return out;
}

QJsonObject SiteApis::runBody(const QString &site, const Action &action, const QStringList &typed)
{
    QJsonObject body = baseOf(u"run"_s, site);
    body.insert(u"action"_s, action.name);
    const QJsonObject given = args(action.params, typed);
    if (!given.isEmpty())
        body.insert(u"args"_s, given);
    return body;
}

QJsonObject SiteApis::verifyBody(const QString &site)
{
    QJsonObject body = baseOf(u"run"_s, site);
    body.insert(u"action"_s, u"verify"_s);
    return body;
}

std::optional<QJsonObject> SiteApis::checkBody(const SiteRow &site)
{
    const Action *verify = site.verifyAction();
    if (!verify)
        return std::nullopt;
    // With no typed texts args has nothing to pair, so the body carries no args even if the action
    // lists parameters.
    return runBody(site.id, *verify, {});
}

QJsonObject SiteApis::passwordBody(const QString &site, const QString &username, const QString &password)
{
    QJsonObject body = baseOf(u"connect"_s, site);
    body.insert(u"username"_s, username);
    body.insert(u"password"_s, password);
    return body;
}

QJsonObject SiteApis::cookiesBody(const QString &site, const QString &cookies)
{
    // One JSON string: the server parses the cookies, we do not.
    QJsonObject body = baseOf(u"connect"_s, site);
    body.insert(u"cookies"_s, cookies);
    return body;
}

QJsonObject SiteApis::tokenBody(const QString &site, const QString &token)
{
    QJsonObject body = baseOf(u"connect"_s, site);
    body.insert(u"token"_s, token.trimmed());
    return body;
}

QCoro::Task<> SiteApis::post(QJsonObject body)
{
    // The body is a parameter by value, so the coroutine owns it across the suspension. A
    // reference could outlive the caller's temporary.
    co_await API::post(path(), std::move(body));
}

QCoro::Task<QString> SiteApis::attempt(QJsonObject body)
{
    QString failure;
    try {
        // Handlers are tried in order, so the one for Unauthorized has to stay ahead of the
        // general one to keep its own wording.
        co_await API::post(path(), std::move(body));
    } catch (const API::Unauthorized &) {
        // An expired session closes the signed-in screens; this is for no session at hand.
        failure = L::t(u"יש להתחבר מחדש."_s, u"Sign in again."_s, u"Войдите снова."_s);
    } catch (const std::exception &error) {
        failure = Act::describe(error);
    }
    co_return failure;
}
