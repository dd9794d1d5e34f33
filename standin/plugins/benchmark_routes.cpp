#include "standin/plugins/benchmark_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

const QString benchmarksPath = u"webapi/plugins/benchmarks"_s;

struct BenchmarkState
{
    bool broken = false;
};

struct BenchWords
{
    QString lang;
    QString operator()(const QString &he, const QString &en, const QString &ru) const
    {
        return lang == u"he"_s ? he : (lang == u"ru"_s ? ru : en);
    }
};

// The `count` days up to today as the service writes them, oldest first.
QStringList lastDays(double now, int count)
{
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now), QTimeZone::utc()).date();
    QStringList days;
    for (int back = count - 1; back >= 0; --back)
        days.append(today.addDays(-back).toString(u"yyyy-MM-dd"_s));
    return days;
}

QJsonObject model(const QString &id, const QString &label, qint64 attempts, double rate, double median,
    double api = -1, double max = -1)
{
    QJsonObject row {
        {u"id"_s, id}, {u"label"_s, label}, {u"attempts"_s, attempts}, {u"success_rate"_s, rate}};
    if (median >= 0)
        row.insert(u"median_s"_s, median);
    if (api >= 0)
        row.insert(u"api_per_result"_s, api);
    if (max >= 0)
        row.insert(u"max_per_result"_s, max);
    return row;
}

QJsonObject computerUse(const BenchWords &say, double now)
{
    QJsonArray daily;
    const double rates[] = {0.78, 0.81, 0.8, 0.84, 0.86, 0.83, 0.88, 0.9, 0.87, 0.91, 0.93, 0.89, 0.92, 0.94};
    const QStringList days = lastDays(now, 14);
    for (int k = 0; k < 14; ++k)
        daily.append(QJsonObject {{u"day"_s, days[k]}, {u"attempts"_s, 20 + k}, {u"success_rate"_s, rates[k]},
            {u"median_s"_s, 40.0 + k}});
    const QJsonObject week {{u"attempts"_s, 182}, {u"ok"_s, 166}, {u"success_rate"_s, 0.912}};
    const QJsonArray goals {
        QJsonObject {{u"id"_s, u"spreadsheet"_s},
            {u"label"_s, say(u"גיליון אלקטרוני"_s, u"Fill a spreadsheet"_s, u"Заполнить таблицу"_s)},
            {u"level"_s, u"result"_s}, {u"attempts"_s, 140}, {u"ok"_s, 128}, {u"success_rate"_s, 0.914},
            {u"median_s"_s, 48.2}, {u"p90_s"_s, 95.0}, {u"timed"_s, 120}, {u"api_per_result"_s, 0.42},
            {u"max_per_result"_s, 0.021},
            {u"week"_s, QJsonObject {{u"attempts"_s, 61}, {u"success_rate"_s, 0.93}}},
            {u"models"_s,
                QJsonArray {model(u"sonnet"_s, u"Claude Sonnet 5.5"_s, 90, 0.933, 44.1, 0.31, 0.016),
                    model(u"opus"_s, u"Claude Opus 5.5"_s, 50, 0.88, 61.5, 0.71, 0.036)}}},
        QJsonObject {{u"id"_s, u"settings"_s},
            {u"label"_s, say(u"שינוי הגדרות מערכת"_s, u"Change a system setting"_s, u"Сменить настройку"_s)},
            {u"level"_s, u"step"_s}, {u"attempts"_s, 72}, {u"ok"_s, 60}, {u"success_rate"_s, 0.833},
            {u"median_s"_s, 12.4}, {u"api_per_result"_s, 0.09}, {u"week"_s, QJsonObject {{u"attempts"_s, 0}}},
            {u"models"_s, QJsonArray {model(u"sonnet"_s, u"Claude Sonnet 5.5"_s, 72, 0.833, -1)}}}};
    return {{u"id"_s, u"computer-use"_s}, {u"icon"_s, u"laptopcomputer"_s},
        {u"title"_s, say(u"שימוש במחשב"_s, u"Computer use"_s, u"Работа с компьютером"_s)},
        {u"what"_s,
            say(u"משימות שלמות על שולחן עבודה אמיתי: פתיחת אפליקציות, מילוי טפסים ושמירת קבצים."_s,
                u"Whole tasks on a real desktop: opening apps, filling forms and saving files."_s,
                u"Целые задачи на настоящем рабочем столе: приложения, формы и файлы."_s)},
        {u"level"_s, u"result"_s}, {u"attempts"_s, 212}, {u"ok"_s, 188}, {u"failed"_s, 24},
        {u"success_rate"_s, 0.887}, {u"failure_rate"_s, 0.113}, {u"median_s"_s, 46.3}, {u"p90_s"_s, 125.4},
        {u"timed"_s, 170}, {u"priced"_s, 205}, {u"api_usd"_s, 86.1}, {u"max_usd"_s, 4.31},
        {u"api_per_result"_s, 0.458}, {u"max_per_result"_s, 0.0229}, {u"week"_s, week}, {u"goals"_s, goals},
        {u"daily"_s, daily},
        {u"failures"_s,
            QJsonArray {QJsonObject {{u"at"_s, now - 3600}, {u"goal"_s, u"spreadsheet"_s},
                {u"model"_s, u"opus"_s}, {u"why"_s, u"The save dialog never opened"_s},
                {u"detail"_s, u"timeout after 120 s waiting for window \"Save As\""_s}}}}};
}

QJsonObject browserUse(const BenchWords &say)
{
    const QJsonObject steps {
        {u"attempts"_s, 1240}, {u"ok"_s, 1151}, {u"success_rate"_s, 0.928}, {u"median_s"_s, 1.8}};
    return {{u"id"_s, u"browser-use"_s}, {u"icon"_s, u"safari"_s},
        {u"title"_s, say(u"שימוש בדפדפן"_s, u"Browser use"_s, u"Работа в браузере"_s)},
        {u"what"_s, u"Sign in, search and check out on ten public web shops."_s}, {u"level"_s, u"step"_s},
        {u"attempts"_s, 64}, {u"ok"_s, 58}, {u"failed"_s, 6}, {u"success_rate"_s, 0.906},
        {u"failure_rate"_s, 0.094}, {u"steps"_s, steps},
        {u"goals"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"checkout"_s}, {u"attempts"_s, 64},
                {u"success_rate"_s, 0.906}, {u"max_per_result"_s, 0.02}}}}};
}

QJsonObject phoneUse(const BenchWords &say, double now)
{
    QJsonArray daily;
    const QStringList days = lastDays(now, 10);
    for (int k = 0; k < 10; ++k) {
        QJsonObject day {{u"day"_s, days[k]}};
        if (k % 4 != 1)
            day.insert(u"attempts"_s, k % 4 == 3 ? 0 : 6 + k);
        if (k % 3 != 2)
            day.insert(u"success_rate"_s, 0.5 + 0.05 * k);
        daily.append(day);
    }
    return {{u"id"_s, u"phone-use"_s}, {u"icon"_s, u"iphone.radiowaves.left.and.right"_s},
        {u"title"_s, say(u"שימוש בטלפון"_s, u"Phone use"_s, u"Работа с телефоном"_s)},
        {u"what"_s, u"שליחת הודעות וקביעת תזכורות בטלפון Android אמיתי."_s}, {u"attempts"_s, 48},
        {u"ok"_s, 31}, {u"failed"_s, 17}, {u"success_rate"_s, 0.646}, {u"failure_rate"_s, 0.354},
        {u"median_s"_s, 74.5}, {u"p90_s"_s, 190.2}, {u"timed"_s, 29}, {u"priced"_s, 40}, {u"api_usd"_s, 12.2},
        {u"api_per_result"_s, 0.254}, {u"daily"_s, daily},
        {u"failures"_s,
            QJsonArray {QJsonObject {{u"at"_s, now - 1800}, {u"goal"_s, u"reminder"_s},
                            {u"model"_s, u"sonnet"_s}, {u"why"_s, u"התזכורת נשמרה לשעה הלא נכונה"_s},
                            {u"detail"_s, u"expected 09:00, found 21:00 in the alarm list"_s}},
                QJsonObject {{u"at"_s, now - 7200}, {u"why"_s, u"The keyboard covered the send button"_s}},
                QJsonObject {{u"goal"_s, u"message"_s}, {u"why"_s, u"Wrong contact picked"_s}},
                QJsonObject {{u"model"_s, u"opus"_s}},
                QJsonObject {{u"goal"_s, u"message"_s}, {u"why"_s, u"Wrong contact picked"_s}}}}};
}

QJsonObject reply(const BenchWords &say, bool broken)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QJsonObject phone = phoneUse(say, now);
    if (broken) {
        QJsonArray daily = phone.value(u"daily"_s).toArray();
        daily.append(QJsonObject {{u"attempts"_s, 3}});
        phone.insert(u"daily"_s, daily);
    }
    return {{u"title"_s, u"Benchmark Tracker"_s},
        {u"summary"_s,
            say(u"כמה טוב הסוכנים משתמשים במחשב, בדפדפן ובטלפון: כל ניסיון נספר."_s,
                u"How well the agents use a computer, a browser and a phone: every attempt is counted."_s,
                u"Насколько хорошо агенты работают с компьютером, браузером и телефоном."_s)},
        {u"generated_at"_s, now - 600},
        {u"benchmarks"_s, QJsonArray {computerUse(say, now), browserUse(say), phone}}};
}

} // namespace

void benchmarkRoutes(Standin &standin)
{
    standin.route(benchmarksPath, [&standin](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        const BenchWords say {seen.queryItem(u"lang"_s)};
        const bool broken = standin.state<BenchmarkState>().broken;
        return Reply::page(
            QJsonDocument(reply(say, broken)).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
    });
}

void setBenchmarksBroken(Standin &standin, bool broken)
{
    standin.state<BenchmarkState>().broken = broken;
}

} // namespace standin
