/*
 * Puts a rule's trigger into words and picks its symbol. when() splits on the metric: a schedule
 * speaks of everyDays, anything else joins the threshold with the duration from span(forChecks).
 * span() returns all three languages together, so that when() can build three whole sentences and
 * let L::t choose one.
 */
#include "core/lang.h"
#include "watcher/records/cyber_numbers.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

CyberTexts CyberRule::span(double checks)
{
    // Takes in 0, the fallback for a missing count, as well as a single check.
    if (checks <= 1)
        return {};
    if (checks == 2)
        return {u" במשך שעה"_s, u" for an hour"_s, u" в течение часа"_s};
    if (checks == 4)
        return {u" במשך שעתיים"_s, u" for two hours"_s, u" в течение двух часов"_s};
    // Minutes, never hours: 6 checks are 180 minutes.
    const QString minutes = CyberNumbers::wholeText(checks * 30);
    // The leading space lets when() append the text straight after the percent sign: a threshold
    // of 90 with 3 checks reads "over 90% for 90 minutes".
    return {u" במשך "_s + minutes + u" דקות"_s, u" for "_s + minutes + u" minutes"_s,
        u" в течение "_s + minutes + u" минут"_s};
}

QString CyberRule::when() const
{
    if (metric == u"schedule") {
        // A missing interval decodes to 0 and so reads as daily.
        if (everyDays <= 1)
            return L::t(u"כל יום"_s, u"Every day"_s, u"Каждый день"_s);
        if (everyDays == 30)
            return L::t(u"כל חודש"_s, u"Every month"_s, u"Каждый месяц"_s);
        if (everyDays == 14)
            return L::t(u"כל שבועיים"_s, u"Every two weeks"_s, u"Каждые две недели"_s);
        if (everyDays == 7)
            return L::t(u"כל שבוע"_s, u"Every week"_s, u"Каждую неделю"_s);
        // Intervals without a phrase of their own are counted in days: 28 gives "Every 28 days",
        // not a month.
        const QString days = CyberNumbers::wholeText(everyDays);
        return L::t(
            u"כל "_s + days + u" ימים"_s, u"Every "_s + days + u" days"_s, u"Каждые "_s + days + u" дн."_s);
    }
    const QString threshold = CyberNumbers::wholeText(above) + u'%';
    const CyberTexts lasting = span(forChecks);
    if (metric == u"cpu")
        return L::t(u"כשהמעבד מעל "_s + threshold + lasting.he,
            u"When the CPU is over "_s + threshold + lasting.en,
            u"Когда процессор выше "_s + threshold + lasting.ru);
    if (metric == u"memory")
        return L::t(u"כשהזיכרון מעל "_s + threshold + lasting.he,
            u"When memory is over "_s + threshold + lasting.en,
            u"Когда память выше "_s + threshold + lasting.ru);
    return L::t(u"כשהדיסק מעל "_s + threshold + lasting.he,
        u"When the disk is over "_s + threshold + lasting.en, u"Когда диск выше "_s + threshold + lasting.ru);
}

QString CyberRule::icon() const
{
    // Tested before the metric, so a one-time action about the CPU shows the bolt and not the
    // chip.
    if (kind == u"once")
        return u"bolt.fill"_s;
    if (metric == u"cpu")
        return u"cpu"_s;
    if (metric == u"memory")
        return u"memorychip"_s;
    if (metric == u"schedule")
        return u"calendar.badge.clock"_s;
    return u"internaldrive"_s;
}
