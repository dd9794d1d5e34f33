/*
 * Turns the plans reply into values and holds the resulting list for the whole process. load()
 * starts at most one request at a time and lets overlapping callers wait on its future, while
 * fetch() stores either the plans or a text saying why there are none, then announces it. A
 * generation number decides whether a finished request may still write its result. The Degree
 * functions look up the texts for a plan's intelligence key in a fixed table.
 */
#include "welcome/plans_catalogue.h"

#include <QHashFunctions>
#include <QPromise>

#include <QCoroFuture>

#include "core/lang.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

Plan::Links Plan::Links::decode(const Json &json)
{
    const Fields<Links> f(json);
    return Links {f.lax<QString>(u"month"_s), f.lax<QString>(u"year"_s)};
}

Plan Plan::decode(const Json &json)
{
    const Fields<Plan> f(json);
    // The values are matched to the fields by position, so the order must follow the declaration
    // in the struct; two swapped strings would still compile.
    return Plan {f.lax<QString>(u"key"_s), f.lax<QString>(u"label"_s), f.lax<QString>(u"name"_s),
        f.lax<qint64>(u"monthly"_s), f.lax<qint64>(u"yearly"_s), f.opt<qint64>(u"tasks"_s),
        f.opt<qint64>(u"daily"_s), f.opt<qint64>(u"usage_multiple"_s), f.opt<qint64>(u"lanes"_s),
        f.lax<QString>(u"intelligence"_s), f.lax<QString>(u"description"_s), f.opt<Links>(u"links"_s)};
}

size_t qHash(const Plan::Links &links, size_t seed) noexcept
{
    return qHashMulti(seed, links.month, links.year);
}

// Takes in every field that the defaulted equality compares, so equal plans hash alike; a new
// field belongs here too.
size_t qHash(const Plan &plan, size_t seed) noexcept
{
    // An absent figure adds plain 0, while a present one, even 0, goes through qHashMulti.
    const auto figure
        = [](const std::optional<qint64> &value) { return value ? qHashMulti(1, *value) : size_t(0); };
    return qHashMulti(seed, plan.key, plan.label, plan.name, plan.monthly, plan.yearly, figure(plan.tasks),
        figure(plan.daily), figure(plan.usage_multiple), figure(plan.lanes), plan.intelligence,
        plan.description, plan.links ? qHash(*plan.links) : size_t(0));
}

Catalogue::Feed Catalogue::Feed::decode(const Json &json)
{
    const Fields<Feed> f(json);
    return Feed {f.lax<bool>(u"ok"_s), f.lax<QList<Plan>>(u"plans"_s)};
}

Catalogue &Catalogue::shared()
{
    // Allocated on first use and never deleted, so no destructor runs for it at exit.
    static Catalogue *catalogue = new Catalogue;
    return *catalogue;
}

void Catalogue::resetForTesting()
{
    // A request started under generation 0 finds 1 when it ends and leaves the state alone, though
    // it still wakes its callers.
    ++m_generation;
    m_plans.clear();
    m_failure.clear();
    m_loading = false;
    m_inFlight.reset();
    Q_EMIT changed();
}

void Catalogue::setPlansForTesting(QList<Plan> plans)
{
    // Emits changed() for the emptied state first, then again below with the plans in place.
    resetForTesting();
    m_plans = std::move(plans);
    Q_EMIT changed();
}

QCoro::Task<> Catalogue::load()
{
    // An earlier failure or an empty list leaves this empty too, so the next call asks again.
    if (!m_plans.isEmpty())
        co_return;
    if (!m_inFlight) {
        QPromise<void> promise;
        promise.start();
        // Stored before fetch() starts, because that emits changed() at once and a listener
        // calling load() must find the request already there.
        m_inFlight = promise.future();
        // Not tied to the caller: a page closed mid-load still leaves the outcome for the next.
        fetch(std::move(promise), m_generation);
    }
    // A copy, as fetch() resets the member before the waiting callers resume.
    QFuture<void> done = *m_inFlight;
    co_await done;
}

// Failures end up as text in m_failure instead of reaching the callers of load(), who read the
// outcome from plans() and failure().
QCoro::Task<> Catalogue::fetch(QPromise<void> done, int generation)
{
    m_loading = true;
    Q_EMIT changed();
    // Stays empty when the request fails, which tells a failure from a reply with no plans.
    std::optional<QList<Plan>> plans;
    QString failure;
    try {
        const std::shared_ptr<const Feed> feed = co_await API::openAs<Feed>(u"webapi/plans"_s);
        plans = feed->plans;
    } catch (const API::Failed &refusal) {
        failure = refusal.text();
    } catch (...) {
        failure = L::t(u"לא הצלחתי לטעון את המסלולים."_s, u"Could not load the plans."_s);
    }
    if (generation == m_generation) {
        if (plans) {
            m_plans = *plans;
            m_failure = m_plans.isEmpty() ? L::t(u"אין כרגע מסלולים להצגה."_s,
                            u"No plans to show right now."_s, u"Сейчас тарифы недоступны."_s)
                                          : QString();
        } else {
            m_failure = failure;
        }
        m_loading = false;
        // Dropped before the signal, so a listener that calls load() after a failure starts a new
        // request instead of joining this one.
        m_inFlight.reset();
        Q_EMIT changed();
    }
    // Outside the generation check, so callers waiting on an abandoned request resume as well, and
    // after the state is set, so they see the result.
    done.finish();
}

namespace Degree {

namespace {

struct Level
{
    QStringView key;
    QStringView nameHe, nameEn, nameRu;
    QStringView detailHe, detailEn, detailRu;
};

// The match is exact and case-sensitive. The pointer leads into a static table and stays valid; an
// unknown key gives nullptr, which name() and detail() turn into an empty string.
const Level *level(const QString &key)
{
    static const Level levels[] = {
        {u"standard", u"בינה רגילה", u"Standard intelligence", u"Обычный интеллект",
            u"המוח היומיומי: הודעות, יומן, חשבוניות ומעקב שוטף.",
            u"The everyday brain: messages, calendar, invoices and follow-ups.",
            u"Повседневный ум: сообщения, календарь, счета и напоминания."},
        {u"advanced", u"בינה מתקדמת", u"Advanced intelligence", u"Продвинутый интеллект",
            u"מוח חזק יותר לעבודה קשה: מחקר, מסמכים ארוכים, קוד ומשימות רב-שלביות.",
            u"A stronger brain for hard work: research, long documents, code and multi-step jobs.",
            u"Более сильный ум для сложной работы: исследования, длинные документы, код и многошаговые "
            u"задачи."},
        {u"frontier", u"בינת שיא", u"Frontier intelligence", u"Максимальный интеллект",
            u"המוח החזק ביותר שלנו על כל משימה, כולל מחקר עומק ווידאו.",
            u"Our strongest brain on every task, including deep research and video.",
            u"Наш самый сильный ум на каждой задаче, включая глубокие исследования и видео."},
        {u"opus", u"Opus, החשבון שלך", u"Opus, your own account", u"Opus, твой аккаунт",
            u"הרמה הגבוהה ביותר: מחברים את חשבון Claude שלך בתוך האפליקציה, והעבודה רצה על Opus.",
            u"The top level: connect your own Claude account inside the app and the work runs on Opus.",
            u"Высший уровень: подключаешь свой аккаунт Claude в приложении, и работа идёт на Opus."},
    };
    for (const Level &one : levels) {
        if (one.key == key)
            return &one;
    }
    return nullptr;
}

} // namespace

// Each key needs a row in the table above, or the rules sheet would show an entry with empty
// texts.
const QStringList &ladder()
{
    static const QStringList keys {u"standard"_s, u"advanced"_s, u"frontier"_s, u"opus"_s};
    return keys;
}

QString name(const QString &key)
{
    const Level *one = level(key);
    return one ? L::t(one->nameHe.toString(), one->nameEn.toString(), one->nameRu.toString()) : QString();
}

QString detail(const QString &key)
{
    const Level *one = level(key);
    return one ? L::t(one->detailHe.toString(), one->detailEn.toString(), one->detailRu.toString())
               : QString();
}

} // namespace Degree
