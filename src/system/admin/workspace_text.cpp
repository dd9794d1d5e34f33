/*
 * Turns the numbers and records of the workspaces feed into the sentences and figures the console
 * shows, with wordings in Hebrew, English and Russian. Amounts are rounded first and formatted
 * after, and counts are added without wrapping round; the line builders then join these pieces. In
 * the Hebrew wordings the computed figures pass through ltr, since digits and signs beside
 * right-to-left words could otherwise be reordered. The functions share no state and can be called
 * in any order, but a text already handed out does not follow a later change of language.
 */
#include "system/admin/workspace_text.h"

#include <QLocale>
#include <QtNumeric>

#include <cmath>
#include <limits>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/plugin_text.h"
#include "core/since.h"
#include "core/plural.h"

using namespace Qt::StringLiterals;

namespace WorkspaceText {

namespace {

// Beyond this a double no longer holds every whole number, so a rounded percent is not shown.
constexpr double wholeLimit = 9007199254740992.0;

// A figure inside a Hebrew sentence keeps its own order and does not turn the sentence.
QString ltr(const QString &figure)
{
    return Bidi::isolated(figure, false);
}

// Counts as the reply gives them may be any whole numbers; their sum stops at the ends of the range.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Two numbers can overflow only when they have the same sign, so the sign of b alone tells
    // which end was passed: the maximum plus 1 stays the maximum, the minimum plus -1 stays the
    // minimum.
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

double cents(double amount)
{
    // Rounding here takes exact halves away from zero, which printf-style formatting alone does
    // not: 0.125 becomes 12.5, then 13, then 0.13, where %.2f on the raw value would give 0.12.
    return std::round(amount * 100) / 100;
}

} // namespace

QString savingsMoney(double amount)
{
    if (!std::isfinite(amount))
        return u"—"_s;
    // The amount picks the format before it is rounded: 9.996 still goes this way and comes out as
    // $10.00, while 10 gives $10. Negative amounts come here too, whatever their size, and keep
    // their cents. Adding 0.0 turns the negative zero that -0.001 rounds to into a plain zero, so
    // no minus sign is written.
    if (amount < 10)
        return Numbers::format("$%.2f", cents(amount) + 0.0);
    return Numbers::format("$%.0f", std::round(amount));
}

QString memberMoney(double amount)
{
    if (!std::isfinite(amount))
        return u"—"_s;
    return Numbers::format("$%.2f", cents(amount) + 0.0);
}

QString percent(double percent)
{
    // Rounding leaves NaN and infinity as they are, so the one check after it covers both bad
    // input and size.
    const double whole = std::round(percent);
    if (!std::isfinite(whole) || std::fabs(whole) >= wholeLimit)
        return u"—"_s;
    // A negative zero is written as zero.
    return Numbers::format("%.0f", whole + 0.0);
}

QString switchDate(double since)
{
    // The comparison is negated so that NaN, which is not greater than anything, also ends in the
    // empty string.
    if (!(since > 0))
        return {};
    return Dates::dayAndMonth(since);
}

QString messages(qint64 count)
{
    const QString n = QString::number(count);
    // The Hebrew plural carries the isolated number itself, while the English and Russian forms
    // leave %1 for n. Russian needs just one form, because the number stands after a colon and no
    // noun has to agree with it.
    return Plural::text(count, n, {.one = u"הודעה אחת"_s, .other = ltr(n) + u" הודעות"_s},
        {.one = u"%1 message"_s, .other = u"%1 messages"_s}, {.other = u"Сообщений: %1"_s});
}

QString activity(double lastActive)
{
    if (lastActive > 0)
        return Since::when(lastActive);
    return L::t(u"עוד לא כתב"_s, u"Not active yet"_s, u"Ещё не писал"_s);
}

QString usageLine(const WorkspacesFeed::Usage &usage)
{
    // Input and output are shown as one total; two huge counts stop at the top of the range
    // instead of turning negative.
    const QString tokens = PluginText::tokens(saturatedSum(usage.inputTokens, usage.outputTokens));
    const QString money = memberMoney(usage.costUsd);
    return L::t(u"7 ימים: "_s + ltr(tokens) + u" טוקנים · "_s + ltr(money),
        u"7 days: "_s + tokens + u" tokens · "_s + money, u"7 дней: "_s + tokens + u" токенов · "_s + money);
}

std::optional<QString> focusLine(const WorkspacesFeed::Focus &focus)
{
    // Past this check at least one of the two counts is 1 or more, and each such count writes its
    // own part below, so a returned line is never empty.
    if (saturatedSum(focus.judged, focus.pending) < 1)
        return std::nullopt;
    const QString judged = QString::number(focus.judged);
    QString line;
    if (focus.judged < 1) {
        // Nothing judged yet: "All 0 requests are company work" would claim what no one checked.
    } else if (focus.other != 0) {
        const QString other = QString::number(focus.other);
        line = L::t(ltr(other) + u" מתוך "_s + ltr(judged) + u" בקשות לא קשורות לעבודת החברה"_s,
            other + u" of "_s + judged + u" requests not company work"_s,
            other + u" из "_s + judged + u" запросов не по работе"_s);
    } else {
        line = L::t(u"כל "_s + ltr(judged) + u" הבקשות הן עבודת החברה"_s,
            u"All "_s + judged + u" requests are company work"_s,
            u"Все запросы ("_s + judged + u") по работе компании"_s);
    }
    // With 12 judged, 3 other and 2 pending the English line is "3 of 12 requests not company work
    // · 2 being checked". With 0 judged and 4 pending it is just "4 being checked", as the
    // separator needs a first part before it.
    if (focus.pending >= 1) {
        const QString pending = QString::number(focus.pending);
        line += (line.isEmpty() ? QString() : u" · "_s)
            + L::t(ltr(pending) + u" בבדיקה"_s, pending + u" being checked"_s, pending + u" на проверке"_s);
    }
    return line;
}

QString sinceLine(const WorkspacesFeed::Subagents &subagents)
{
    const QString date = switchDate(subagents.since);
    const QString saved = savingsMoney(subagents.all.savedUsd);
    const QString lead = savingsMoney(subagents.all.leadCostUsd);
    // In Hebrew this figure is isolated together with its percent sign, so the sign cannot drift
    // to the other side of the number.
    const QString share = percent(subagents.all.savedPercent);
    const QString calls = QString::number(subagents.all.calls);
    // The date is written in Hebrew ("29 נוב׳"): it keeps its own direction, not a figure's.
    return L::t(u"מאז המעבר ("_s + Bidi::isolated(date) + u"): נחסכו "_s + ltr(saved) + u" מתוך "_s
            + ltr(lead) + u" ("_s + ltr(share + u'%') + u"), "_s + ltr(calls) + u" קריאות"_s,
        u"Since the switch ("_s + date + u"): saved "_s + saved + u" of "_s + lead + u" ("_s + share
            + u"%), "_s + calls + u" calls"_s,
        u"С перехода ("_s + date + u"): сэкономлено "_s + saved + u" из "_s + lead + u" ("_s + share
            + u"%), вызовов: "_s + calls);
}

QString memberSaving(const WorkspacesFeed::Saving &all)
{
    const QString tokens = PluginText::tokens(all.tokens);
    const QString saved = savingsMoney(all.savedUsd);
    return L::t(ltr(tokens) + u" טוקנים · נחסכו "_s + ltr(saved), tokens + u" tokens · saved "_s + saved,
        tokens + u" токенов · экономия "_s + saved);
}

std::optional<QString> pill(const WorkspacesFeed::Space &space)
{
    // The main model decides alone: without it there is no pill, even when a sub-agent model is
    // set.
    if (space.model.isEmpty())
        return std::nullopt;
    // The sub-agents' model is named by this fixed text, whatever the reply calls it.
    return space.modelName() + (space.subagentModel.isEmpty() ? QString() : u" + Sonnet 5.5"_s);
}

QString memberId(const WorkspacesFeed::Member &member)
{
    // The section uses this as the object name of a member's row, so a change of the prefix or of
    // the fallback also changes what a lookup by name finds.
    return u"admin.workspace.member."_s
        + (member.accountScope.isEmpty() ? member.username : member.accountScope);
}

QString noWorkspaces()
{
    return L::t(u"אין עדיין סביבות עבודה."_s, u"No workspaces yet."_s, u"Рабочих пространств пока нет."_s);
}

QString noUsers()
{
    return L::t(u"אין עדיין משתמשים."_s, u"No users yet."_s, u"Пользователей пока нет."_s);
}

QString savingsTitle()
{
    return L::t(u"חיסכון מתת-סוכני Sonnet 5.5"_s, u"Saved by Sonnet 5.5 sub-agents"_s,
        u"Экономия субагентов Sonnet 5.5"_s);
}

QString figureTokens()
{
    return L::t(u"טוקנים ב-7 ימים"_s, u"tokens, 7 days"_s, u"токенов, 7 дней"_s);
}

QString figureLead()
{
    return L::t(u"מחיר ב-Opus"_s, u"on Opus"_s, u"по цене Opus"_s);
}

QString figurePaid()
{
    return L::t(u"שולם"_s, u"paid"_s, u"оплачено"_s);
}

QString figureSaved()
{
    return L::t(u"נחסך"_s, u"saved"_s, u"сэкономлено"_s);
}

QString noMessages()
{
    return L::t(u"עוד לא נכתבו הודעות."_s, u"No messages yet."_s, u"Сообщений пока нет."_s);
}

QString earlier()
{
    return L::t(u"הודעות קודמות"_s, u"Earlier messages"_s, u"Ранние сообщения"_s);
}

QString offWork()
{
    return L::t(u"לא עבודת החברה"_s, u"Not company work"_s, u"Не по работе"_s);
}

} // namespace WorkspaceText
