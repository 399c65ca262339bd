// The benchmarks' median and spread, from rounds in the order they ran.
#include <doctest.h>

#include <vector>

#include "tools/quantile.h"

TEST_CASE("a value part of the way through rounds taken in any order") {
    struct Row {
        const char* name;
        std::vector<double> values;
        double fraction;
        double at;
    };
    // The expected figure is one of the values given, not a mean: 4, 1, 3, 2 sorts to 1, 2, 3, 4,
    // whose middle pair is 2 and 3, and the row expects 3 rather than 2.5.
    const Row rows[] = {
        {"one round is every figure", {7}, 0.25, 7},
        {"the median of three, the largest first", {9, 1, 5}, 0.5, 5},
        {"the median of four, the upper middle one", {4, 1, 3, 2}, 0.5, 3},
        {"the lower end of the middle half", {8, 2, 6, 4, 10}, 0.25, 4},
        {"the upper end of the middle half", {8, 2, 6, 4, 10}, 0.75, 8},
        {"none below the first", {3, 1, 2}, 0, 1},
        {"none past the last", {3, 1, 2}, 1, 3},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // Exact comparison works because these small whole numbers are exact as doubles.
        CHECK(bench::At(row.values, row.fraction) == row.at);
    }
}
