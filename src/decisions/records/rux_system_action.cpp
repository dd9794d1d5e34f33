#include "decisions/records/rux_system_action.h"

#include <optional>

#include "core/lang.h"
#include "net/api.h"
#include "net/path_segment.h"

using namespace Qt::StringLiterals;

namespace RuxSystemAction {

namespace {

const QString chatUnavailableWord = u"chat_unavailable"_s;

} // namespace

Write switchWrite(bool on)
{
    return {u"switch"_s, QJsonObject {{u"on"_s, on}}};
}

Write improvementWrite(bool on, bool pageHasSystem)
{
    if (pageHasSystem)
        return {u"improvement"_s, QJsonObject {{u"action"_s, u"install"_s}}};
    return {u"improvement"_s, QJsonObject {{u"on"_s, on}}};
}

QString chatUnavailableText()
{
    return L::t(u"הצ'אט לא זמין כרגע, נסה שוב בעוד רגע"_s,
        u"Chat is unavailable right now, try again in a moment"_s,
        u"Чат сейчас недоступен, попробуйте чуть позже"_s);
}

QString failedText()
{
    return L::t(u"לא הצלחתי לשנות, נסה שוב"_s, u"That did not go through, try again"_s,
        u"Не получилось, попробуйте ещё раз"_s);
}

QCoro::Task<QString> send(QString name, QString action, QJsonObject body)
{
    const std::optional<QString> segment = pathSegment(name);
    if (!segment)
        co_return failedText();
    if (!body.contains(u"lang"_s))
        body.insert(u"lang"_s, L::code());
    const QString path = u"webapi/learning-loops/"_s + *segment + u'/' + action;
    QString outcome;
    try {
        co_await API::post(path, body);
    } catch (const API::Unauthorized &) {
        // The session deals with the sign-out; nothing is said here.
    } catch (const API::Failed &refusal) {
        // The service names the refusal in `error`, which is the code; a body that carries a
        // `detail` as well keeps the word there, and one without it has the word as its reason
        // too: either way it is the same refusal.
        const bool chatDown = refusal.code == chatUnavailableWord || refusal.reason == chatUnavailableWord;
        outcome = chatDown ? chatUnavailableText() : failedText();
    } catch (...) {
        outcome = failedText();
    }
    co_return outcome;
}

} // namespace RuxSystemAction
