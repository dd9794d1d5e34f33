#pragma once

#include <algorithm>
#include <vector>

// The median of a benchmark's samples (0 for none): the middle one, or the mean of the two middle
// ones. Figures compare medians, which a run slowed by the machine moves less than a mean.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}
