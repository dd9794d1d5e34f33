#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "core/lang.h"
#include "support/printers.h"

// A table of a page's count texts: each row one text in one language, read at the counts where
// the three languages' forms part (none, one, two, few, twenty-one).
inline constexpr std::array<qint64, 5> pluralCounts {0, 1, 2, 5, 21};

struct CountTextCase
{
    const char *name;
    L::Language language;
    std::function<QString(qint64)> text;
    std::array<QString, 5> expected; // at each of pluralCounts
};

// Reads the row's text at every count in its language, and puts English back.
inline void expectCountForms(const CountTextCase &row)
{
    L::setCurrent(row.language);
    for (size_t i = 0; i < pluralCounts.size(); ++i)
        EXPECT_EQ(row.text(pluralCounts[i]), row.expected[i]) << "count " << pluralCounts[i];
    L::setCurrent(L::Language::En);
}
