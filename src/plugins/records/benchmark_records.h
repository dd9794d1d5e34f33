#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The reply of webapi/plugins/benchmarks: how the service does on its own benchmarks (computer,
// browser and phone use), overall, by goal, by model and by day. Decoded strictly: a missing
// identity or a wrong JSON kind anywhere fails the whole reply.

// A window of a benchmark's figures; every one may be missing on its own.
struct BenchmarkStats
{
    std::optional<qint64> attempts;
    std::optional<qint64> ok;
    std::optional<qint64> failed;
    std::optional<double> successRate; // success_rate, a fraction
    std::optional<double> failureRate; // failure_rate, a fraction
    std::optional<double> medianS; // median_s, seconds
    std::optional<double> p90S; // p90_s, seconds
    std::optional<qint64> timed;
    std::optional<qint64> priced;
    std::optional<double> apiUsd; // api_usd
    std::optional<double> maxUsd; // max_usd
    std::optional<double> apiPerResult; // api_per_result
    std::optional<double> maxPerResult; // max_per_result

    static constexpr const char *decodeName = "BenchmarkStats";
    static BenchmarkStats decode(const Json &json);

    bool operator==(const BenchmarkStats &) const = default;
};

// One benchmark; its identity is `id`.
struct Benchmark
{
    // One model's figures within a goal; its identity is `id`.
    struct ModelRow
    {
        QString id;
        std::optional<QString> label;
        std::optional<qint64> attempts;
        std::optional<double> successRate; // success_rate
        std::optional<double> medianS; // median_s
        std::optional<double> apiPerResult; // api_per_result
        std::optional<double> maxPerResult; // max_per_result

        static constexpr const char *decodeName = "Benchmark.ModelRow";
        static ModelRow decode(const Json &json);

        bool operator==(const ModelRow &) const = default;
    };

    // One goal of a benchmark; its identity is `id`.
    struct Goal
    {
        QString id;
        std::optional<QString> label;
        std::optional<QString> level; // "step": each command is measured by itself
        std::optional<qint64> attempts;
        std::optional<qint64> ok;
        std::optional<double> successRate; // success_rate
        std::optional<double> medianS; // median_s
        std::optional<double> p90S; // p90_s
        std::optional<qint64> timed;
        std::optional<double> apiPerResult; // api_per_result
        std::optional<double> maxPerResult; // max_per_result
        std::optional<BenchmarkStats> week;
        std::optional<QList<ModelRow>> models;

        static constexpr const char *decodeName = "Benchmark.Goal";
        static Goal decode(const Json &json);

        bool operator==(const Goal &) const = default;
    };

    // One day of the daily series; its identity is `day`.
    struct Day
    {
        QString day; // a year-month-day date as the server writes it
        std::optional<qint64> attempts;
        std::optional<double> successRate; // success_rate
        std::optional<double> medianS; // median_s

        static constexpr const char *decodeName = "Benchmark.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    // One failed attempt.
    struct Failure
    {
        std::optional<double> at; // seconds since 1970
        std::optional<QString> goal;
        std::optional<QString> model;
        std::optional<QString> why;
        std::optional<QString> detail;

        static constexpr const char *decodeName = "Benchmark.Failure";
        static Failure decode(const Json &json);

        // "812.0-open-timeout": the time, the goal and the reason; tells failures apart only, and two
        // alike share it.
        QString id() const;

        bool operator==(const Failure &) const = default;
    };

    QString id;
    std::optional<QString> icon;
    std::optional<QString> title;
    std::optional<QString> what;
    std::optional<QString> level;
    std::optional<qint64> attempts;
    std::optional<qint64> ok;
    std::optional<qint64> failed;
    std::optional<double> successRate; // success_rate
    std::optional<double> failureRate; // failure_rate
    std::optional<double> medianS; // median_s
    std::optional<double> p90S; // p90_s
    std::optional<qint64> timed;
    std::optional<qint64> priced;
    std::optional<double> apiUsd; // api_usd
    std::optional<double> maxUsd; // max_usd
    std::optional<double> apiPerResult; // api_per_result
    std::optional<double> maxPerResult; // max_per_result
    std::optional<BenchmarkStats> week;
    std::optional<BenchmarkStats> steps;
    std::optional<QList<Goal>> goals;
    std::optional<QList<Day>> daily;
    std::optional<QList<Failure>> failures;

    static constexpr const char *decodeName = "Benchmark";
    static Benchmark decode(const Json &json);

    // The shown name: the title, else the id.
    QString name() const { return title.value_or(id); }

    bool operator==(const Benchmark &) const = default;
};

struct BenchmarkPayload
{
    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<double> generatedAt; // generated_at, seconds since 1970
    std::optional<QList<Benchmark>> benchmarks;

    static constexpr const char *decodeName = "BenchmarkPayload";
    static BenchmarkPayload decode(const Json &json);

    bool operator==(const BenchmarkPayload &) const = default;
};
