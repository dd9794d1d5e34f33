#include "center/center_usage.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/lang.h"
#include "core/numbers.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/text_style.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace center_usage {

// A whole number, and only one: 12 and 12.0 pass, 12.5, "12" and values beyond 2^53 do not.
std::optional<qint64> whole(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double limit = 9007199254740992.0; // 2^53
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > limit)
        return std::nullopt;
    return qint64(number);
}

QString plain(qint64 number)
{
    return Numbers::format("%lld", static_cast<long long>(number));
}

} // namespace center_usage

UsageFigures UsageFigures::of(const QJsonObject &usage)
{
    using center_usage::whole;
    UsageFigures out;
    out.used = whole(usage.value(u"used"_s)).value_or(0);
    out.allowance = whole(usage.value(u"allowance"_s));
    const QJsonValue state = usage.value(u"state"_s);
    if (state.isString() && !state.toString().isEmpty())
        out.state = state.toString();
    const QJsonValue classes = usage.value(u"by_class"_s);
    if (classes.isObject()) {
        const QJsonObject object = classes.toObject();
        bool allWhole = true;
        for (auto it = object.constBegin(); allWhole && it != object.constEnd(); ++it) {
            const std::optional<qint64> count = whole(it.value());
            if (count)
                out.byClass.append({it.key(), *count});
            else
                allWhole = false;
        }
        if (!allWhole)
            out.byClass.clear();
        std::stable_sort(out.byClass.begin(), out.byClass.end(),
            [](const auto &a, const auto &b) { return a.second > b.second; });
    }
    const QJsonValue start = usage.value(u"cycle_start"_s);
    const QJsonValue end = usage.value(u"cycle_end"_s);
    if (start.isString() && end.isString())
        out.cycle = std::pair {start.toString(), end.toString()};
    return out;
}

UsageCard::UsageCard(const QJsonObject &usage, QWidget *parent)
    : QWidget(parent)
{
    using center_usage::plain;
    setObjectName(u"center.usage"_s);
    const UsageFigures figures = UsageFigures::of(usage);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    auto *card = new Card;
    outer->addWidget(card);
    card->add(
        WrittenText::label(L::t(u"שימוש במחזור"_s, u"This cycle"_s), TextStyle::headline(), &Skin::text));

    auto *summary = new QWidget;
    auto *row = new QHBoxLayout(summary);
    row->setContentsMargins({});
    // "18250 / 50000" is one figure: it reads left to right in every language, so the slash
    // stays between the used count and the allowance after it.
    auto *amount = new QWidget;
    amount->setObjectName(u"center.usage.amount"_s);
    amount->setLayoutDirection(Qt::LeftToRight);
    auto *amountRow = new QHBoxLayout(amount);
    amountRow->setContentsMargins({});
    auto *used = WrittenText::label(
        plain(figures.used), TextStyle::weighted(TextStyle::title2(), QFont::Bold), &Skin::accent);
    used->setObjectName(u"center.usage.used"_s);
    amountRow->addWidget(used, 0, Qt::AlignVCenter);
    if (figures.allowance) {
        auto *allowance
            = WrittenText::label(u"/ "_s + plain(*figures.allowance), TextStyle::subheadline(), &Skin::dim);
        allowance->setObjectName(u"center.usage.allowance"_s);
        amountRow->addWidget(allowance, 0, Qt::AlignVCenter);
    }
    row->addWidget(amount, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (figures.state) {
        auto *pill = new Pill(Word::of(*figures.state), Ink::state(*figures.state));
        pill->setObjectName(u"center.usage.state"_s);
        row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    card->add(summary);

    // The classes are the service's list and may run to thousands: only the lines near sight exist.
    if (!figures.byClass.isEmpty()) {
        auto *classes = new LazyRows;
        classes->setObjectName(u"center.usage.classes"_s);
        classes->setSpacing(card->content()->spacing());
        const auto byClass = std::make_shared<const QList<std::pair<QString, qint64>>>(figures.byClass);
        classes->setRows(LazyRows::byPosition(
            int(byClass->size()), [byClass](int at) { return byClass->at(at).first; },
            [byClass](int at) { return qHash(byClass->at(at).second); },
            [byClass](int at) -> QWidget * {
                const auto &[key, count] = byClass->at(at);
                auto *line = new QWidget;
                line->setObjectName(u"center.usage.class."_s + key);
                auto *parts = new QHBoxLayout(line);
                parts->setContentsMargins({});
                // A class's name is the service's and may be of any length: one line shows its
                // beginning.
                auto *name = new ClampedText(TextStyle::caption(), &Skin::dim, 1);
                name->setText(key);
                parts->addWidget(name, 1);
                parts->addWidget(WrittenText::label(center_usage::plain(count),
                    TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text));
                return line;
            }));
        card->add(classes);
    }
    if (figures.cycle) {
        // Two dates as the service sends them, on one line: a text of megabytes shows its beginning
        // and is measured as that.
        auto *cycle = new ClampedText(TextStyle::caption2(), &Skin::faint, 1);
        cycle->setText(
            MeasureCut::head(figures.cycle->first) + u" → "_s + MeasureCut::head(figures.cycle->second));
        cycle->setObjectName(u"center.usage.cycle"_s);
        // The span reads from its start to its end also in Hebrew, so the arrow points to the end.
        cycle->setLayoutDirection(Qt::LeftToRight);
        card->add(cycle);
    }
}
