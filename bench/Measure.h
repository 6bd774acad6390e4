#pragma once

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// What every benchmark here needs.
namespace Measure {

inline void waitUntilShown(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "benchmark: a window never appeared\n");
        std::exit(1);
    }
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace Measure
