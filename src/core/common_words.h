#pragma once

#include <QString>

// The words that close or call off a sheet, a question or a flow, said the same way wherever
// they stand.
namespace CommonWords {

QString close();
QString cancel();

} // namespace CommonWords
