/*
 * Answers the owner with a fixed JSON page, built again from literals on each GET, so no request
 * changes what the next one reads. The registered handler checks the method, then the role, and
 * only then asks finetunes() for the body. That body is composed from two small builders, words()
 * for a text in three languages and metric() for one measured row. Keys that do not apply to a
 * model are left out rather than sent as null, so the models differ in shape and a reader has to
 * treat many keys as optional.
 */
#include "standin/decisions/finetunes_routes.h"

#include <QJsonArray>
#include <QJsonObject>

#include "standin/reply.h"
#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace finetunes_fixtures {

// All three languages travel together under their codes, so the body is the same whatever language
// the request asks for, and the choice is left to the reader.
QJsonObject words(const QString &he, const QString &en, const QString &ru)
{
    return {{u"he"_s, he}, {u"en"_s, en}, {u"ru"_s, ru}};
}

// rux has no default, so a call must say outright that there is no engine value to compare with;
// note may simply be omitted. Values are ready-made display strings with their units, such as "40
// ms", not numbers to compute with.
QJsonObject metric(const QJsonObject &label, const QString &ours, const std::optional<QString> &rux,
    const std::optional<QJsonObject> &note = std::nullopt)
{
    QJsonObject out {{u"label"_s, label}, {u"ours"_s, ours}};
    // An empty optional leaves the key out: the "Agreement with the owner" row carries label and
    // ours alone.
    if (rux)
        out.insert(u"rux"_s, *rux);
    if (note)
        out.insert(u"note"_s, *note);
    return out;
}

QJsonObject finetunes()
{
    // These labels are shared so that the same measure reads identically in each model that
    // reports it.
    const QJsonObject accuracy = words(u"דיוק"_s, u"Accuracy"_s, u"Точность"_s);
    const QJsonObject cost
        = words(u"עלות ל-1,000 החלטות"_s, u"Cost per 1,000 decisions"_s, u"Цена за 1000 решений"_s);
    const QJsonObject speed = words(u"זמן החלטה"_s, u"Decision time"_s, u"Время решения"_s);
    // Each model covers a different mix of keys. The collecting one has progress (140 of 400) but
    // no base, trained or metrics, and its "next" text repeats the 400, so the two change
    // together. rux_labels appears as false, as true and not at all. The engine wins one accuracy
    // row, 86.5% against 84.0%, so ours is not always the better value.
    const QJsonArray models {
        QJsonObject {{u"id"_s, u"lead-sorter"_s}, {u"name"_s, u"ממיין לידים"_s},
            {u"decides"_s,
                words(u"לאיזה צוות הולך כל ליד חדש"_s, u"Which team each new lead goes to"_s,
                    u"В какую команду уходит каждый новый лид"_s)},
            {u"base"_s, u"qwen2.5-1.5b"_s}, {u"label"_s, u"outcome"_s}, {u"rux_labels"_s, false},
            {u"learned_from"_s,
                words(u"4,210 לידים שנסגרו, לפי מי שסגר אותם"_s, u"4,210 closed leads, by who closed them"_s,
                    u"4210 закрытых лидов, по тому, кто их закрыл"_s)},
            {u"status"_s, u"serving"_s}, {u"trained"_s, demoStamp(u"2026-12-14 03:10"_s)},
            {u"link"_s, u"https://github.com/example/lead-sorter"_s},
            {u"metrics"_s,
                QJsonArray {metric(accuracy, u"91.2%"_s, u"88.4%"_s,
                                words(u"על 600 לידים שהמודל לא ראה"_s, u"On 600 leads the model never saw"_s,
                                    u"На 600 лидах, которых модель не видела"_s)),
                    metric(cost, u"$0.02"_s, u"$1.40"_s), metric(speed, u"40 ms"_s, u"1.8 s"_s)}},
            {u"activity"_s,
                QJsonArray {words(u"ענה על 312 לידים היום"_s, u"Answered 312 leads today"_s,
                                u"Ответил на 312 лидов сегодня"_s),
                    words(u"טעה ב-3, כולם תוקנו"_s, u"Wrong on 3, all corrected"_s,
                        u"Ошибся в 3, все исправлены"_s)}},
            {u"next"_s,
                words(u"אימון חוזר ב-1 בינואר"_s, u"Retraining on January 1"_s, u"Переобучение 1 января"_s)}},
        QJsonObject {{u"id"_s, u"reply-tone"_s}, {u"name"_s, u"Reply tone"_s},
            {u"decides"_s,
                words(u"באיזה טון לענות ללקוח"_s, u"Which tone to answer a customer in"_s,
                    u"Каким тоном отвечать клиенту"_s)},
            {u"base"_s, u"llama-3.2-1b"_s}, {u"label"_s, u"public"_s}, {u"status"_s, u"offline"_s},
            {u"trained"_s, demoStamp(u"2026-11-30 22:45"_s)}, {u"link"_s, u"shipit://open/reply-tone"_s},
            {u"metrics"_s,
                QJsonArray {metric(accuracy, u"84.0%"_s, u"86.5%"_s),
                    metric(words(u"הסכמה עם הבעלים"_s, u"Agreement with the owner"_s,
                               u"Согласие с владельцем"_s),
                        u"79%"_s, std::nullopt)}}},
        QJsonObject {{u"id"_s, u"invoice-check"_s}, {u"name"_s, u"בודק חשבוניות v2"_s},
            {u"decides"_s,
                words(u"אם חשבונית נכנסת תקינה"_s, u"Whether an incoming invoice is in order"_s,
                    u"В порядке ли входящий счёт"_s)},
            {u"label"_s, u"owner"_s}, {u"status"_s, u"collecting"_s},
            {u"progress"_s, QJsonObject {{u"done"_s, 140}, {u"needed"_s, 400}}},
            {u"next"_s,
                words(u"מתחיל אימון ב-400 תשובות"_s, u"Training starts at 400 answers"_s,
                    u"Обучение начнётся на 400 ответах"_s)}},
        QJsonObject {{u"id"_s, u"meeting-slot"_s}, {u"name"_s, u"Meeting slot"_s},
            {u"decides"_s,
                words(u"איזה חלון זמן להציע לפגישה"_s, u"Which time slot to offer for a meeting"_s,
                    u"Какое окно предложить для встречи"_s)},
            {u"base"_s, u"smollm2-360m"_s}, {u"rux_labels"_s, true}, {u"status"_s, u"shadow"_s},
            {u"learned_from"_s,
                words(u"התשובות של Rux עצמו, לא תוצאות אמיתיות"_s, u"Rux's own answers, not real outcomes"_s,
                    u"Собственные ответы Rux, а не реальные итоги"_s)},
            {u"trained"_s, demoStamp(u"2026-12-02 11:00"_s)},
            {u"metrics"_s, QJsonArray {metric(accuracy, u"97.1%"_s, std::nullopt)}}}};
    // The counts are written by hand, not derived from the array above, so a change to a model's
    // status or label must be repeated here. Now lead-sorter is the one serving, lead-sorter
    // (outcome) and reply-tone (public) make the 2, and meeting-slot is the one with rux_labels
    // true; invoice-check, labelled owner, adds to the total of 4 only.
    return {{u"rule"_s,
                words(u"כל מודל נמדד מול Rux על אותם מקרים שמורים."_s,
                    u"Every model is measured against Rux on the same held-out cases."_s,
                    u"Каждая модель измеряется против Rux на тех же отложенных случаях."_s)},
        {u"models"_s, models},
        {u"counts"_s,
            QJsonObject {
                {u"models"_s, 4}, {u"serving"_s, 1}, {u"outcome_or_public"_s, 2}, {u"rux_labels"_s, 1}}}};
}

} // namespace finetunes_fixtures

void finetunesRoutes(Standin &standin)
{
    // The handler keeps a reference to standin, which must therefore outlive the route.
    standin.route(u"webapi/learning-loops/finetunes"_s, [&standin](const Standin::Seen &seen) {
        // The method is tested before the role, so a member's POST gets the wrong-method reply,
        // not the 403.
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // A null user, one the accounts do not know, gets the same 403 as a member; the null test
        // must come first because role is read through the pointer.
        const Accounts::User *user = standin.accounts().user(seen.user);
        if (!user || user->role != u"owner")
            return Reply::failure(403, u"forbidden"_s, u"The fine-tunes are the owner's."_s);
        return Reply::page(compactJson(finetunes_fixtures::finetunes()), seen.header("x-qv-have"));
    });
}

} // namespace standin
