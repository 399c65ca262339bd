// The benchmarks' one statistic: a value part of the way through a list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The value at `fraction` of the way through the sorted values (0.5: the
// median; 0.25 and 0.75: the ends of the middle half), the nearest one taken.
// The list must not be empty.
inline double At(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace bench
