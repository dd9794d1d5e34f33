#pragma once

#include <QString>

#include <optional>

// The figures and shared labels of the benchmark pages. Numbers are written with US digits in
// every language and wrapped in a left-to-right isolate, so "$", "%" and colons keep their place
// in a Hebrew line; a unit after a figure stands outside the isolate. An absent figure is "—",
// an absent count 0, an absent time of day empty.
namespace BenchText {

// "87.3%", one decimal below 99.5 %, none from it on (and for 0).
QString percent(std::optional<double> fraction);
// "4.3 s", "12 s", "2:05 min"; a duration too long for minutes and seconds is "—".
QString seconds(std::optional<double> value);
// "$0", "$0.012" (two significant digits below a dollar), "$1,234.50".
QString usd(std::optional<double> dollars);
// "Per result: $0.40 API · $0.020 real on Max"; none without the API price.
std::optional<QString> costLine(std::optional<double> api, std::optional<double> max);
// "1,234,567"; an absent count is 0.
QString count(std::optional<qint64> value);
// "7 Oct · 14:05" in the device's zone, with the language's month names; empty when absent.
QString when(std::optional<double> seconds);
// "Measured per command" for exactly "step", else "Measured per result".
QString levelNote(const std::optional<QString> &level);

QString success();
QString failure();
QString time();
QString attempts();
QString untimed();

} // namespace BenchText
