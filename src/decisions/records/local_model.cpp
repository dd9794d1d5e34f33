/*
 * Decodes a local model together with its time windows and training rounds. The outer decode()
 * reads the model's own fields and hands each nested object to the decoder of Window or Benchmark.
 * Only the model's name and a round's version must be present, so a model with no figures yet
 * still decodes.
 */
#include "decisions/records/local_model.h"

using namespace Qt::StringLiterals;

LocalModel::Window LocalModel::Window::decode(const Json &json)
{
    Fields<Window> f(json);
    // The nessa and rux counts alternate in pairs of one type; a swapped pair would compile and
    // credit one side's work to the other.
    return {f.opt<qint64>(u"nessa_decisions"_s), f.opt<qint64>(u"rux_decisions"_s),
        f.opt<qint64>(u"nessa_actions"_s), f.opt<qint64>(u"rux_actions"_s),
        f.opt<qint64>(u"nessa_elements"_s), f.opt<qint64>(u"rux_elements"_s), f.opt<double>(u"nessa_share"_s),
        f.opt<qint64>(u"runs"_s), f.opt<double>(u"saved_usd"_s), f.opt<double>(u"rux_spent_usd"_s)};
}

LocalModel::Benchmark LocalModel::Benchmark::decode(const Json &json)
{
    Fields<Benchmark> f(json);
    // Seven doubles in a row end this list, so only their order ties each key to its field.
    return {f.req<QString>(u"version"_s), f.opt<QString>(u"label"_s), f.opt<QString>(u"at"_s),
        f.opt<qint64>(u"holdout_steps"_s), f.opt<double>(u"action_acc"_s),
        f.opt<double>(u"element_menu8_acc"_s), f.opt<double>(u"element_tournament_acc"_s),
        f.opt<double>(u"action_ms_p50"_s), f.opt<double>(u"confident_share_at_0_9"_s),
        f.opt<double>(u"confident_agree_at_0_9"_s), f.opt<double>(u"coverage_at_99"_s)};
}

LocalModel LocalModel::decode(const Json &json)
{
    Fields<LocalModel> f(json);
    // One Window decoder serves all three spans, so a key added there is read for each of them.
    return {f.req<QString>(u"name"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"base"_s),
        f.opt<QString>(u"params"_s), f.opt<QString>(u"host"_s), f.opt<QString>(u"serving_version"_s),
        f.opt<QString>(u"system"_s), f.opt<QString>(u"status"_s), f.opt<double>(u"rux_price_per_call_usd"_s),
        f.opt<Window>(u"today"_s), f.opt<Window>(u"d7"_s), f.opt<Window>(u"all"_s),
        f.opt<double>(u"nessa_decision_s_median"_s), f.opt<double>(u"rux_decision_s_median"_s),
        f.opt<double>(u"speedup"_s), f.opt<QList<Benchmark>>(u"benchmarks"_s),
        f.opt<QString>(u"updated_at"_s)};
}
