#pragma once

#include <QString>

#include <optional>

#include "decisions/records/local_model.h"

// The texts the local model's card and page share. Numbers are written in US digits in every
// language and region; fixed texts carry no isolates, while numbers and the service's own words
// are isolated so they keep their order inside a line of the other direction.
namespace LocalModelText {

// A fraction as a percentage: no decimal at exactly 0 and from 0.995 up, else one ("93.4%").
QString percent(std::optional<double> fraction);
// A decision time: below a second in whole milliseconds ("83 ms"), else seconds with one decimal
// ("12.3 s").
QString seconds(std::optional<double> value);
// The name of a training round: the four built-in versions by their words, any other by its
// label (or its version) as the service wrote it.
QString round(const LocalModel::Benchmark &benchmark);
// The machine a model runs on.
QString host(const QString &host);
// The status line: serving or trained and not answering yet.
QString status(const LocalModel &model);

} // namespace LocalModelText
