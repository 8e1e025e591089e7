#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

//==============================================================================
/** Order statistics of a set of measurements. */
namespace Stats
{
    /** The nearest-rank percentile (0..100); 0 for no values. */
    inline double percentile (std::vector<double> values, double percent)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto rank = (size_t) std::ceil (percent / 100.0 * (double) values.size());
        return values[std::clamp<size_t> (rank, 1, values.size()) - 1];
    }

    /** The middle value; the mean of the two middle ones for an even count. */
    inline double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    inline double maximum (const std::vector<double>& values)
    {
        return values.empty() ? 0.0 : *std::max_element (values.begin(), values.end());
    }
}
