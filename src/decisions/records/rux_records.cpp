/*
 * Reads the service's JSON descriptions of a decision system into plain value records. Small
 * records, such as a usage or savings window, are decoded in one place and reused by the larger
 * ones under keys such as d30. The returns fill aggregates by position, so a new field has to be
 * added at the same place in the struct and in its decode.
 */
#include "decisions/records/rux_records.h"

using namespace Qt::StringLiterals;

RuxWindow RuxWindow::decode(const Json &json)
{
    Fields<RuxWindow> f(json);
    return {f.opt<qint64>(u"calls"_s), f.opt<qint64>(u"input_tokens"_s), f.opt<double>(u"cost_usd"_s),
        f.opt<qint64>(u"system2_calls"_s), f.opt<double>(u"system2_cost_usd"_s),
        f.opt<qint64>(u"saved_tokens"_s), f.opt<double>(u"saved_usd"_s), f.opt<qint64>(u"failures"_s),
        f.opt<qint64>(u"fallbacks"_s)};
}

RuxPerDay RuxPerDay::decode(const Json &json)
{
    Fields<RuxPerDay> f(json);
    // The call counts are read as reals here, though RuxWindow reads the same keys as integers: 10
    // calls over 4 days average 2.5.
    return {f.opt<qint64>(u"days"_s), f.opt<double>(u"cost_usd"_s), f.opt<double>(u"rux_cost_usd"_s),
        f.opt<double>(u"system2_cost_usd"_s), f.opt<double>(u"calls"_s), f.opt<double>(u"system2_calls"_s),
        f.opt<double>(u"saved_usd"_s)};
}

RuxPerDays RuxPerDays::decode(const Json &json)
{
    Fields<RuxPerDays> f(json);
    return {f.opt<RuxPerDay>(u"d7"_s), f.opt<RuxPerDay>(u"d30"_s)};
}

RuxMeter::Day RuxMeter::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    // An entry without its day fails the reply, while one without calls is kept with that count
    // absent.
    return {f.req<QString>(u"day"_s), f.opt<qint64>(u"calls"_s), f.opt<double>(u"cost_usd"_s),
        f.opt<double>(u"saved_usd"_s), f.opt<qint64>(u"input_tokens"_s)};
}

RuxMeter RuxMeter::decode(const Json &json)
{
    Fields<RuxMeter> f(json);
    return {f.opt<RuxWindow>(u"today"_s), f.opt<RuxWindow>(u"d7"_s), f.opt<RuxWindow>(u"d30"_s),
        f.opt<RuxWindow>(u"all"_s), f.opt<RuxPerDays>(u"per_day"_s), f.opt<QList<Day>>(u"days"_s),
        f.opt<QString>(u"since"_s), f.opt<QString>(u"last_at"_s), f.opt<double>(u"latency_median_s"_s),
        f.opt<bool>(u"cost_complete"_s)};
}

RuxMeterBrief RuxMeterBrief::decode(const Json &json)
{
    Fields<RuxMeterBrief> f(json);
    // The order is d30 before today, the reverse of RuxMeter; both are RuxWindow, so copying the
    // order from there would compile and swap the two windows.
    return {f.opt<RuxWindow>(u"d30"_s), f.opt<RuxWindow>(u"today"_s), f.opt<RuxPerDays>(u"per_day"_s)};
}

RuxSavingsWindow RuxSavingsWindow::decode(const Json &json)
{
    Fields<RuxSavingsWindow> f(json);
    // The net amount is read like the others, not worked out from them, so it can be absent while
    // both the saving and the cost are present.
    return {f.opt<qint64>(u"saved_tokens"_s), f.opt<double>(u"saved_usd"_s), f.opt<double>(u"rux_cost_usd"_s),
        f.opt<double>(u"net_usd"_s)};
}

RuxSavings RuxSavings::decode(const Json &json)
{
    Fields<RuxSavings> f(json);
    return {f.opt<RuxSavingsWindow>(u"today"_s), f.opt<RuxSavingsWindow>(u"d7"_s),
        f.opt<RuxSavingsWindow>(u"d30"_s), f.opt<RuxSavingsWindow>(u"all"_s), f.opt<QString>(u"method"_s),
        f.opt<QString>(u"since"_s)};
}

RuxSavingsBrief RuxSavingsBrief::decode(const Json &json)
{
    Fields<RuxSavingsBrief> f(json);
    return {f.opt<RuxSavingsWindow>(u"d30"_s), f.opt<RuxSavingsWindow>(u"all"_s)};
}

RuxCostEstimate RuxCostEstimate::decode(const Json &json)
{
    Fields<RuxCostEstimate> f(json);
    return {f.opt<double>(u"decisions_day"_s), f.opt<qint64>(u"tokens_decision"_s),
        f.opt<double>(u"price_per_mtok"_s), f.opt<double>(u"rux_day_usd"_s),
        f.opt<double>(u"system2_day_usd"_s), f.opt<double>(u"cost_day_usd"_s)};
}

RuxSystemAbout RuxSystemAbout::decode(const Json &json)
{
    Fields<RuxSystemAbout> f(json);
    return {f.opt<QString>(u"kind"_s), f.opt<QString>(u"kind_label"_s), f.opt<QString>(u"kind_definition"_s),
        f.opt<QString>(u"how"_s), f.opt<QString>(u"off"_s), f.opt<QString>(u"value"_s),
        f.opt<QStringList>(u"code"_s), f.opt<QString>(u"installed_at"_s), f.opt<QString>(u"note"_s),
        f.opt<QString>(u"source_url"_s), f.opt<bool>(u"uses_rux"_s)};
}

RuxSwitchState RuxSwitchState::decode(const Json &json)
{
    Fields<RuxSwitchState> f(json);
    // An absent switch value stays distinct from false: testing the optional itself only tells
    // whether a value was sent, and it passes for a switch that is off.
    return {f.opt<bool>(u"on"_s), f.opt<QString>(u"at"_s), f.opt<QString>(u"off_effect"_s),
        f.opt<QString>(u"plugin"_s)};
}

RuxImprovement RuxImprovement::decode(const Json &json)
{
    Fields<RuxImprovement> f(json);
    return {f.opt<bool>(u"installed"_s), f.opt<QString>(u"status"_s), f.opt<bool>(u"on"_s),
        f.opt<bool>(u"can_install"_s), f.opt<QString>(u"loop"_s), f.opt<QString>(u"note"_s),
        f.opt<QString>(u"at"_s), f.opt<QString>(u"what"_s)};
}

RuxConnection::Link RuxConnection::Link::decode(const Json &json)
{
    Fields<Link> f(json);
    return {f.opt<QString>(u"kind"_s), f.opt<QString>(u"title"_s), f.opt<bool>(u"connected"_s)};
}

RuxConnection RuxConnection::decode(const Json &json)
{
    Fields<RuxConnection> f(json);
    // An empty list of links decodes as a present, empty list, which compares unequal to an absent
    // one.
    return {f.opt<QString>(u"status"_s), f.opt<QList<Link>>(u"to"_s), f.opt<QString>(u"last_call_at"_s),
        f.opt<qint64>(u"calls_7d"_s)};
}

RuxStat RuxStat::decode(const Json &json)
{
    Fields<RuxStat> f(json);
    // The value must arrive as text: "12" decodes, the bare number 12 fails.
    return {f.req<QString>(u"label"_s), f.req<QString>(u"value"_s), f.opt<QString>(u"kind"_s)};
}
