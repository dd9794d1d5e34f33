/*
 * Builds the card for one account from top to bottom: header, status warning, what is left of the
 * week with its meter, week totals and shares. The constructor does this once from the record and
 * keeps only the meter, so changed data needs a new card. The static helpers turn raw figures into
 * words and colours without touching a widget, and they decide what a missing or non-finite figure
 * looks like. Header, status, totals and shares pass through `label`, which treats service strings
 * as plain text and takes its colour as a function.
 */
#include "system/admin/usage_account_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/plugin_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "system/admin/usage_meter.h"
#include "system/admin/usage_text.h"

using namespace Qt::StringLiterals;

namespace usage_account_card {

QLabel *label(const QString &shown, const QFont &font, std::function<Tone()> tone)
{
    // One line of the service's text, measured as what it can show.
    auto *out = new QLabel(MeasureCut::head(shown));
    // Without the plain format QLabel guesses, and a service string that looks like markup would
    // be rendered as rich text.
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    Tint::text(out, std::move(tone));
    return out;
}

// Returns a function, not a colour: the member pointer is applied to the current skin at each
// call, so the result follows a skin change after the card is built.
std::function<Tone()> skin(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

} // namespace usage_account_card

using namespace usage_account_card;

// Both limits are exclusive: 40.1 is green, 40 is amber, 15.1 is amber and 15 is pink. NaN is
// caught first because it fails both comparisons and would otherwise end as pink, the colour for
// nearly used up.
UsageAccountCard::Left UsageAccountCard::leftColour(std::optional<double> left)
{
    if (!left || std::isnan(*left))
        return Left::Faint;
    if (*left > 40)
        return Left::Green;
    if (*left > 15)
        return Left::Amber;
    return Left::Pink;
}

// Takes its limits from `leftColour`, so the enum and the drawn colour cannot disagree. Faint
// leaves the switch and shares the final return.
std::function<Tone()> UsageAccountCard::leftTone(std::optional<double> left)
{
    switch (leftColour(left)) {
    case Left::Green:
        return [] { return Ink::green(); };
    case Left::Amber:
        return [] { return Ink::amber(); };
    case Left::Pink:
        return [] { return Ink::pink(); };
    case Left::Faint:
        break;
    }
    return [] { return Skins::current().faint; };
}

// Works on a copy, one character at a time; `start` says that the next character begins a word.
// Only white space sets it again, so "pro-max" becomes "Pro-max", while repeated spaces are kept
// as they are.
QString UsageAccountCard::plan(const QString &plan)
{
    QString out = plan;
    bool start = true;
    for (QChar &ch : out) {
        if (ch.isSpace()) {
            start = true;
            continue;
        }
        ch = start ? ch.toUpper() : ch.toLower();
        start = false;
    }
    return out;
}

QString UsageAccountCard::tokens(double count)
{
    // Casting a double outside the 64-bit range is undefined in C++, so the range is checked as
    // part of the conversion and a refusal is shown as a dash.
    const std::optional<qint64> whole = Lenient::truncatedWithin(count);
    if (!whole)
        return u"—"_s;
    return PluginText::tokens(*whole);
}

// An absent figure drops its part of the line, while a cost that is present but not finite keeps
// its place as "—". With both absent there is no line at all, so the caller adds no empty label.
std::optional<QString> UsageAccountCard::weekLine(const Account &account)
{
    QStringList parts;
    // Rounds to whole cents first: 84.204 gives 8420, then "$84.20". Adding 0.0 turns a negative
    // zero into a plain one, so -0.001 reads "$0.00" and not "$-0.00".
    if (account.weekCostUsd)
        parts.append(std::isfinite(*account.weekCostUsd)
                ? Numbers::format("$%.2f", std::round(*account.weekCostUsd * 100) / 100 + 0.0)
                : u"—"_s);
    if (account.weekTokens)
        parts.append(tokens(*account.weekTokens) + L::t(u" טוקנים"_s, u" tokens"_s, u" токенов"_s));
    if (parts.isEmpty())
        return std::nullopt;
    return L::t(u"7 ימים: "_s, u"7 days: "_s, u"7 дней: "_s) + parts.join(u" · "_s);
}

// Unmetered use is tested first, so it wins even if the share also carries a name. An empty user
// name or scope counts as missing and falls through to the next choice.
QString UsageAccountCard::shareName(const PlanUsageFeed::Share &share)
{
    if (share.isUnmetered())
        return L::t(u"מחוץ לאפליקציה (לא נמדד)"_s, u"Outside the app (not metered)"_s,
            u"Вне приложения (не учтено)"_s);
    if (share.username && !share.username->isEmpty())
        return *share.username;
    if (share.scope && !share.scope->isEmpty())
        return *share.scope;
    return u"—"_s;
}

// The order of the `add` calls is the order on the card. The allowance block is added even when
// nothing is known, showing a dash and an empty track; status, week line and shares are left out
// when they have nothing to say.
UsageAccountCard::UsageAccountCard(const Account &account, QWidget *parent)
    : Card(parent)
{
    setObjectName(u"admin.usage.account."_s + account.id);

    auto *header = new QWidget;
    auto *top = new QHBoxLayout(header);
    top->setContentsMargins({});
    top->setSpacing(8);
    // A missing engine still gets a pill, reading "—" in the accent colour, as does any engine
    // other than codex.
    auto *engine = new Pill(UsageText::engine(account.engine),
        account.engine == u"codex"_s ? Ink::green() : Skins::current().accent);
    engine->setObjectName(u"admin.usage.account.engine"_s);
    top->addWidget(engine, 0, Qt::AlignVCenter);
    QLabel *name = label(account.label.value_or(account.id),
        TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), skin(&Skin::text));
    name->setObjectName(u"admin.usage.account.name"_s);
    // A Latin name keeps its own order; it stands next to its pill at the leading edge.
    name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Ignoring the name's own width lets the stretch factor decide it, so a long name cannot push
    // the plan label out or widen the card. The 40 pixel minimum keeps a little of it visible.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(40);
    top->addWidget(name, 1, Qt::AlignVCenter);
    top->addSpacing(4);
    if (account.plan && !account.plan->isEmpty()) {
        QLabel *planLabel = label(plan(MeasureCut::head(*account.plan)),
            TextStyle::semibold(TextStyle::caption2()), skin(&Skin::dim));
        planLabel->setObjectName(u"admin.usage.account.plan"_s);
        top->addWidget(planLabel, 0, Qt::AlignVCenter);
    }
    add(header);

    // `UsageText::status` answers only for the words it knows, so an unknown status draws no
    // warning. A filled `said` also means that `status` holds a value, which the dereference below
    // relies on.
    const std::optional<QString> status = account.weekly ? account.weekly->status : std::nullopt;
    if (const std::optional<QString> said = UsageText::status(status)) {
        auto *box = new QWidget;
        box->setObjectName(u"admin.usage.account.status"_s);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins({});
        row->setSpacing(5);
        const std::function<Tone()> tone = *status == u"reconnect"
            ? std::function<Tone()>([] { return Ink::amber(); })
            : skin(&Skin::faint);
        row->addWidget(
            new SymbolView(u"exclamationmark.triangle"_s, QFontMetrics(TextStyle::caption()).height(), tone));
        QLabel *text = label(*said, TextStyle::caption(), tone);
        text->setObjectName(u"admin.usage.account.statusText"_s);
        row->addWidget(text, 1);
        add(box);
    }

    // One value feeds the percentage, its colour and the meter, so the three agree. It is on a 0
    // to 100 scale, and stays empty when the account has no weekly record.
    const std::optional<double> left = account.weekly ? account.weekly->remaining() : std::nullopt;
    const std::function<Tone()> tone = leftTone(left);
    auto *allowance = new QWidget;
    auto *stack = new QVBoxLayout(allowance);
    stack->setContentsMargins({});
    stack->setSpacing(5);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(6);
    QLabel *percent
        = label(UsageText::percent(left), TextStyle::weighted(TextStyle::title3(), QFont::Bold), tone);
    percent->setObjectName(u"admin.usage.account.left"_s);
    figures->addWidget(percent, 0, Qt::AlignBaseline);
    QLabel *leftText = label(L::t(u"נשאר השבוע"_s, u"left this week"_s, u"осталось на неделе"_s),
        TextStyle::caption(), skin(&Skin::dim));
    figures->addWidget(leftText, 0, Qt::AlignBaseline);
    figures->addStretch(1);
    // A missing or unreadable reset time removes the whole label, so "Resets" never stands without
    // a time.
    if (const std::optional<QString> when
        = UsageText::when(account.weekly ? account.weekly->resetsAt : std::nullopt)) {
        QLabel *resets = label(
            L::t(u"מתאפס "_s, u"Resets "_s, u"Сброс "_s) + *when, TextStyle::caption2(), skin(&Skin::faint));
        resets->setObjectName(u"admin.usage.account.resets"_s);
        figures->addWidget(resets, 0, Qt::AlignBaseline);
    }
    stack->addLayout(figures);
    // The meter wants a fraction: 62 percent left becomes 0.62. An unknown value is passed on as
    // empty rather than as 0, though both leave the track unfilled; the tone and the figure above
    // tell them apart.
    m_meter = new UsageMeter(left ? std::optional<double>(*left / 100) : std::nullopt, tone);
    stack->addWidget(m_meter);
    add(allowance);

    if (const std::optional<QString> week = weekLine(account)) {
        QLabel *line = label(*week, TextStyle::caption2(), skin(&Skin::faint));
        line->setObjectName(u"admin.usage.account.week"_s);
        add(line);
    }

    if (!account.users.isEmpty()) {
        auto *shares = new QWidget;
        auto *column = new QVBoxLayout(shares);
        column->setContentsMargins({});
        column->setSpacing(4);
        // Shares keep the order of the record. A part of 130 is shown as 100%, but a non-finite
        // one skips the clamp and reaches `UsageText::percent` unchanged, where it reads "—";
        // clamping infinity would show a false 100%.
        for (const PlanUsageFeed::Share &share : account.users) {
            auto *row = new QHBoxLayout;
            QLabel *who = label(shareName(share), TextStyle::caption(),
                share.isUnmetered() ? skin(&Skin::faint) : skin(&Skin::text));
            who->setObjectName(u"admin.usage.share.name"_s);
            row->addWidget(who);
            row->addStretch(1);
            // A user's part of one account is clamped to 0…100 %, as the allowance is.
            const std::optional<double> part = share.sharePercent && std::isfinite(*share.sharePercent)
                ? std::optional<double>(std::clamp(*share.sharePercent, 0.0, 100.0))
                : share.sharePercent;
            QLabel *partText = label(
                UsageText::percent(part), TextStyle::semibold(TextStyle::caption()), skin(&Skin::dim));
            partText->setObjectName(u"admin.usage.share.percent"_s);
            row->addWidget(partText);
            column->addLayout(row);
        }
        add(shares);
    }
}
