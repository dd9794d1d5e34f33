/*
 * Turns the router plugin's records into the phrases its page shows. Fixed headings only pick the
 * UI language; the others read one learning, pass or vote record, choose a wording from the fields
 * that are filled and isolate the server's own values. Nothing is cached, so each call follows the
 * language and record of that moment. Functions returning an optional give nothing when there is
 * no line to show, and the page then leaves that line out.
 */
#include "decisions/router/rux_router_text.h"

#include <QStringList>

#include "core/lang.h"
#include "core/loop_text.h"
#include "core/plural.h"
#include "decisions/router/route_vote.h"
#include "plugins/models/plugin_neighbours.h"

using namespace Qt::StringLiterals;

namespace RouterText {

namespace {

const QString separator = u" · "_s;

// Absent and empty count the same. Test a value with this before wrapping it, because wrapped adds
// its two marks even to an empty text, and the result is then no longer empty.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QString count(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString wrapped(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString pageTitle(const RuxRouterPluginPayload *payload)
{
    if (payload && payload->plugin.title)
        return payload->plugin.title->shown();
    return RuxRouterPluginRow::title();
}

QString systemPlugin()
{
    return L::t(u"תוסף מערכת"_s, u"System plugin"_s, u"Системный плагин"_s);
}

QString likes()
{
    return L::t(u"לייקים"_s, u"Likes"_s, u"Лайки"_s);
}

QString dislikes()
{
    return L::t(u"דיסלייקים"_s, u"Dislikes"_s, u"Дизлайки"_s);
}

QString waiting()
{
    return L::t(u"ממתינים ללמידה"_s, u"Waiting to be learned"_s, u"Ждут обучения"_s);
}

QString nextPass(const std::optional<RuxRouterPlugin::Learning> &learning)
{
    // An absent learning record and an absent date take the same path: LoopText::date receives
    // nothing and chooses the wording.
    const std::optional<QString> at = learning ? learning->nextPass : std::nullopt;
    return L::t(u"הלמידה הבאה"_s, u"Next learning pass"_s, u"Следующее обучение"_s) + u": "_s
        + wrapped(LoopText::date(at));
}

std::optional<qint64> quickPassCount(const std::optional<RuxRouterPlugin::Learning> &learning)
{
    // A missing or non-positive votes-per-pass means that votes start no pass. This also keeps the
    // subtraction below to a positive left side, so it can only overflow upward, when the votes
    // counted are far below zero.
    if (!learning || !learning->votesPerPass || *learning->votesPerPass <= 0)
        return std::nullopt;
    qint64 left = 0;
    // Counted toward a pass far below zero, the difference no longer fits: the most there is.
    if (__builtin_sub_overflow(*learning->votesPerPass, learning->votesTowardPass.value_or(0), &left))
        left = std::numeric_limits<qint64>::max();
    // With 4 votes per pass and 1 counted, 3 are left. With 6 counted the difference is -2, and
    // the floor makes it 1, so the phrase never promises zero or fewer votes.
    return std::max<qint64>(left, 1);
}

std::optional<QString> quickPass(const std::optional<RuxRouterPlugin::Learning> &learning)
{
    const std::optional<qint64> left = quickPassCount(learning);
    if (!left)
        return std::nullopt;
    // Reading learning directly is sound only after the check above: quickPassCount gives a number
    // only when the record exists. With 3 votes left and no effort named, the English line reads
    // "3 more votes to a quick pass on medium".
    const QString effort = wrapped(learning->votePassEffort.value_or(u"medium"_s));
    return Plural::text(*left,
               {.one = u"עוד הצבעה אחת לסבב מהיר על "_s, .other = u"עוד %1 הצבעות לסבב מהיר על "_s},
               {.one = u"%1 more vote to a quick pass on "_s,
                   .other = u"%1 more votes to a quick pass on "_s},
               {.one = u"Ещё %1 голос до быстрого цикла на "_s,
                   .few = u"Ещё %1 голоса до быстрого цикла на "_s,
                   .many = u"Ещё %1 голосов до быстрого цикла на "_s})
        + effort;
}

QString whatItDoes()
{
    return L::t(u"מה הוא עושה"_s, u"What it does"_s, u"Что он делает"_s);
}

QString howItLearns()
{
    return L::t(u"תהליך הלמידה והשיפור"_s, u"How it learns and improves"_s, u"Как он учится и улучшается"_s);
}

QString passesHeading()
{
    return L::t(u"סבבי למידה"_s, u"Learning passes"_s, u"Циклы обучения"_s);
}

QString noPass()
{
    return L::t(u"עדיין אין סבב"_s, u"No pass yet"_s, u"Циклов пока нет"_s);
}

QString noPassDetail()
{
    return L::t(u"הסבב הראשון ירוץ במועד הבא."_s, u"The first pass runs at the next slot."_s,
        u"Первый цикл пройдёт в следующий раз."_s);
}

bool failed(const RuxRouterPlugin::Pass &pass)
{
    // A pass without an outcome does not count as failed. Both outcome and the pass card rely on
    // this test, so a change here moves the wording, the symbol and the amount of detail shown
    // together.
    return pass.outcome && pass.outcome->startsWith(u"system2_"_s);
}

bool promoted(const RuxRouterPlugin::Pass &pass)
{
    return pass.promoted.value_or(false);
}

QString outcome(const RuxRouterPlugin::Pass &pass)
{
    // Failure is tested before promotion, so a pass marked as both reads as failed. The pass card
    // picks its symbol and tone in the same order, and the two must stay in step.
    if (failed(pass))
        return L::t(u"הסבב נכשל"_s, u"Pass failed"_s, u"Цикл не удался"_s);
    if (promoted(pass))
        return L::t(u"שיפור נכנס"_s, u"Improvement went live"_s, u"Улучшение применено"_s);
    return L::t(u"ההוראות נשארו"_s, u"Instructions kept"_s, u"Инструкции сохранены"_s);
}

QString why(const RuxRouterPlugin::Pass &pass)
{
    QString text;
    // Any trigger other than "votes" and "manual" gets the wording of the regular pass, so a new
    // trigger needs its own branch here.
    if (pass.trigger == u"votes"_s)
        text = L::t(u"אחרי 4 הצבעות"_s, u"After 4 votes"_s, u"После 4 голосов"_s);
    else if (pass.trigger == u"manual"_s)
        text = L::t(u"הופעל ידנית"_s, u"Run by hand"_s, u"Запущен вручную"_s);
    else
        text = L::t(u"סבב של כל 3 ימים"_s, u"The every-3-days pass"_s, u"Цикл раз в 3 дня"_s);
    // Model and effort are added only when filled, so no separator is left hanging. A manual pass
    // with brain "m" and effort "high" reads "Run by hand · m · high".
    if (filled(pass.brain))
        text += separator + wrapped(*pass.brain);
    if (filled(pass.effort))
        text += separator + wrapped(*pass.effort);
    return text;
}

// The order of the tests decides the answer: promotion first, then a rewrite, then a missing
// proposal, and only then the comparison of scores. The last sentence needs a candidate score,
// which the test before it ensures. With score "0.82" and candidate "0.80" it says the edit scored
// 0.80, not above 0.82. Scores are inserted as text and never compared here.
QString verdict(const RuxRouterPlugin::Pass &pass)
{
    const QString s = wrapped(pass.score.value_or(QString()));
    const QString c = wrapped(pass.candidateScore.value_or(QString()));
    if (promoted(pass))
        return L::t(u"השיפור נכנס: "_s + c + u" מול "_s + s + u" לפניו"_s,
            u"Improvement went live: "_s + c + u" against "_s + s + u" before"_s,
            u"Улучшение применено: "_s + c + u" против "_s + s);
    if (pass.rubric && pass.rubric->contains(u"rewrite"_s))
        return L::t(u"ההצעה הייתה שכתוב, ולכן לא נכנסה"_s,
            u"The proposal was a rewrite, so it was kept out"_s,
            u"Предложение было переписыванием и не принято"_s);
    if (!filled(pass.candidateScore))
        return L::t(u"לא הוצע שיפור בסבב הזה"_s, u"No edit was proposed this pass"_s,
            u"В этом цикле правок не предложено"_s);
    return L::t(u"השיפור המוצע קיבל "_s + c + u", לא יותר מ-"_s + s + u", ולכן ההוראות נשארו"_s,
        u"The proposed edit scored "_s + c + u", not above "_s + s + u", so the instructions stayed"_s,
        u"Предложенная правка набрала "_s + c + u", не больше "_s + s + u", инструкции сохранены"_s);
}

std::optional<QString> fallback(const RuxRouterPlugin::Pass &pass)
{
    if (!pass.fallback || pass.fallback->isEmpty())
        return std::nullopt;
    // The joined list sits in one isolate, so its names keep their order in a Hebrew line. A
    // fallback of "a" and "b" with brain "c" reads "a, b blocked, moved to c".
    const QString f = wrapped(pass.fallback->join(u", "_s));
    const QString b = wrapped(pass.brain.value_or(QString()));
    return L::t(f + u" חסום, עבר ל-"_s + b, f + u" blocked, moved to "_s + b,
        f + u" заблокирован, перешёл на "_s + b);
}

QString probeScoreLabel()
{
    return L::t(u"ציון בדיקה"_s, u"Probe score"_s, u"Оценка"_s);
}

QString probeScore(const RuxRouterPlugin::Pass &pass)
{
    return wrapped(pass.score.value_or(u"–"_s));
}

QString casesLearnedLabel()
{
    return L::t(u"מקרים שנלמדו"_s, u"Cases learned"_s, u"Изучено случаев"_s);
}

QString casesLearned(const RuxRouterPlugin::Pass &pass)
{
    // An absent list means the number is not known, while an empty list is a true zero and shows
    // "0".
    return pass.casesKept ? count(pass.casesKept->size()) : LoopText::unknown();
}

QString votesLabel()
{
    return L::t(u"הצבעות"_s, u"Votes"_s, u"Голоса"_s);
}

QString votes(const RuxRouterPlugin::Pass &pass)
{
    // One isolate spans both counts, so the up count stays left of the down count in Hebrew too. A
    // missing count shows as 0.
    return wrapped(u"👍 "_s + count(pass.votesUp.value_or(0)) + u"  👎 "_s + count(pass.votesDown.value_or(0)));
}

std::optional<QString> review(const RuxRouterPlugin::Pass &pass)
{
    if (!pass.review)
        return std::nullopt;
    const RuxRouterPlugin::Review &r = *pass.review;
    // Either a positive route count or a filled summary is enough. With a summary alone the line
    // still appears and counts 0 routes, and the card can show the summary beneath it. A returned
    // text also proves that pass.review is set, which the card relies on.
    if (!(r.routes && *r.routes > 0) && !filled(r.summary))
        return std::nullopt;
    const QString wrong = count(r.wrong.value_or(0));
    // Russian puts the number after a colon, so one form serves every count. The wrong count is
    // joined on outside the plural, since the plural follows the routes alone: 12 routes and 2
    // wrong read "Reviewed 12 routes, 2 looked wrong".
    return Plural::text(r.routes.value_or(0), {.one = u"בדק ניתוב אחד, "_s, .other = u"בדק %1 ניתובים, "_s},
               {.one = u"Reviewed %1 route, "_s, .other = u"Reviewed %1 routes, "_s},
               {.other = u"Проверено маршрутов: %1, "_s})
        + L::t(wrong + u" נראו שגויים"_s, wrong + u" looked wrong"_s, u"ошибочных: "_s + wrong);
}

QString votesHeading()
{
    return L::t(u"ההצבעות האחרונות"_s, u"Latest votes"_s, u"Последние голоса"_s);
}

QString noVotes()
{
    return L::t(
        u"עוד אין הצבעות. לחיצה על 👍 או 👎 בכרטיס 🧭 בצ'אט מתחילה ללמד."_s,
        u"No votes yet. Tap 👍 or 👎 on a 🧭 card in the chat."_s,
        u"Голосов пока нет. Нажмите 👍 или 👎 на карточке 🧭 в чате."_s);
}

QString voteMessage(const RuxRouterPlugin::Vote &vote)
{
    // A vote without its message is named by its task number, such as "#57"; a missing number
    // becomes 0.
    return filled(vote.message) ? *vote.message : u"#"_s + count(vote.task.value_or(0));
}

std::optional<QString> ratedParts(const RuxRouterPlugin::Vote &vote)
{
    QStringList items;
    if (vote.aspects) {
        struct Part
        {
            QString key;
            QString name;
        };
        const Part parts[] {{u"task"_s, L::t(u"משימה"_s, u"task"_s, u"задача"_s)},
            {u"split"_s, L::t(u"פיצול"_s, u"split"_s, u"разделение"_s)},
            {u"level"_s, L::t(u"רמה"_s, u"level"_s, u"уровень"_s)},
            {u"lane"_s, L::t(u"מסלול"_s, u"lane"_s, u"маршрут"_s)}};
        // The array, not the server's map, sets the order. An aspect missing from the map is left
        // out, and any value other than "up" counts as a thumb down.
        for (const Part &part : parts) {
            const auto found = vote.aspects->constFind(part.key);
            if (found != vote.aspects->constEnd())
                items << (*found == u"up"_s ? u"👍 "_s : u"👎 "_s) + part.name;
        }
    }
    if (vote.parts && *vote.parts > 0) {
        // Counts above 5 share one wording: 9 shows as "6+", and the plural form is chosen for 6,
        // so the number and its noun agree in Russian as well.
        const QString t = *vote.parts <= 5 ? count(*vote.parts) : u"6+"_s;
        QString item = Plural::text(std::min<qint64>(*vote.parts, 6), t,
            {.one = u"צריך משימה אחת"_s, .other = u"צריך %1 משימות"_s},
            {.one = u"should be %1 task"_s, .other = u"should be %1 tasks"_s},
            {.one = u"нужна %1 задача"_s, .few = u"нужно %1 задачи"_s, .many = u"нужно %1 задач"_s});
        // The number of tasks that really ran is added only from 1 upward. With 3 wanted and 1 run
        // the item reads "should be 3 tasks (was 1)".
        if (vote.partsRan && *vote.partsRan >= 1) {
            const QString ran = count(*vote.partsRan);
            item += L::t(u" (היו "_s + ran + u")"_s, u" (was "_s + ran + u")"_s, u" (было "_s + ran + u")"_s);
        }
        items << item;
    }
    if (filled(vote.partsNote))
        items << u"✂️ "_s + *vote.partsNote;
    if (vote.continueTask && *vote.continueTask > 0) {
        const QString n = count(*vote.continueTask);
        items << L::t(u"היה צריך להמשיך את #"_s + n, u"should have continued #"_s + n,
            u"нужно было продолжить #"_s + n);
    }
    if (items.isEmpty())
        return std::nullopt;
    return items.join(separator);
}

QString facts(const RuxRouterPlugin::Vote &vote)
{
    QStringList items;
    if (vote.task)
        items << u"#"_s + count(*vote.task);
    if (filled(vote.effort))
        items << wrapped(*vote.effort);
    // An absent or unknown want gives no label and so adds no item, rather than showing the raw
    // key.
    if (const std::optional<QString> want = RouteVote::label(vote.want); want && !want->isEmpty())
        items << *want;
    if (filled(vote.level))
        items << L::t(u"צריך"_s, u"should be"_s, u"нужно"_s) + u' ' + wrapped(*vote.level);
    // This item is added whatever the vote holds, so the line is never empty; an absent learned
    // flag counts as still waiting.
    items << (vote.learned.value_or(false)
            ? L::t(u"נלמד"_s, u"Learned"_s, u"Изучено"_s)
            : L::t(u"ממתין לסבב"_s, u"Waiting for the pass"_s, u"Ждёт цикла"_s));
    return items.join(separator);
}

// A single pass with two marks: i is where the scan stands and copied is the end of the text
// already written out. In "see #12/#15." the chain runs from 4 to 11; the text before 4 is
// flushed, then the chain goes out between its marks and copied becomes 11. The index only moves
// forward, so the work grows in line with the length.
QString isolateTaskChains(const QString &text)
{
    // A hand scan rather than a pattern: machine notes run to megabytes of such chains.
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // Returns the position after the run of digits, or the start itself when there is none; the
    // callers read that equality as "no number here".
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        return end;
    };
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'#') {
            ++i;
            continue;
        }
        qsizetype end = digitsFrom(i + 1);
        if (end == i + 1) {
            ++i;
            continue;
        }
        int links = 0;
        // The bound on end + 1 keeps both reads inside the text when it stops right after a number
        // or a slash.
        while (end + 1 < text.size() && text.at(end) == u'/' && text.at(end + 1) == u'#') {
            const qsizetype next = digitsFrom(end + 2);
            // A "/#" without digits is no link, so end stays after the last whole number: in
            // "#12/#15/#x" the isolate closes after "#15".
            if (next == end + 2)
                break;
            end = next;
            ++links;
        }
        // A single "#12" writes nothing and leaves copied where it was, so it goes out unchanged
        // with the next flush.
        if (links > 0) {
            out += QStringView(text).mid(copied, i - copied);
            out += QChar(0x2066);
            out += QStringView(text).mid(i, end - i);
            out += QChar(0x2069);
            copied = end;
        }
        i = end;
    }
    // Writes what follows the last chain, or the whole text when there was no chain.
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace RouterText
