#pragma once
// Timing shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The median of `repetitions` runs of `work`, in milliseconds.
inline double MedianMs(int repetitions, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
