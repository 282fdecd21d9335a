// The desktop's run statistics keep their delays in a fixed-size histogram
// (--stats): its median and p99 against the sorted samples, its maximum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/delay_histogram.h"

namespace {

TEST(DelayHistogram, MedianAndP99CloseToTheSortedSamplesMaxExact) {
    std::mt19937_64 random(7);
    std::lognormal_distribution<double> spread(7.0, 1.5);  // around a millisecond, a long tail
    DelayHistogram h;
    std::vector<std::uint64_t> all;
    for (int i = 0; i < 200000; ++i) {
        const auto us = static_cast<std::uint64_t>(spread(random));
        h.add(us);
        all.push_back(us);
    }
    std::sort(all.begin(), all.end());
    auto exact = [&all](double q) { return all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]; };
    for (double q : {0.5, 0.99}) {
        const double want = static_cast<double>(exact(q));
        EXPECT_NEAR(static_cast<double>(h.quantile(q)), want, want / 64 + 1) << q;
        EXPECT_LE(h.quantile(q), exact(q)) << "the bucket's lower edge";
    }
    EXPECT_EQ(h.quantile(1.0), all.back());
    EXPECT_EQ(h.max(), all.back());
    EXPECT_EQ(h.count(), all.size());
}

TEST(DelayHistogram, SmallDelaysAreExact) {
    DelayHistogram h;
    for (std::uint64_t us : {3u, 5u, 5u, 900u, 1000u}) h.add(us);
    EXPECT_EQ(h.quantile(0.5), 5u);
    EXPECT_EQ(h.quantile(0.75), 900u);
    EXPECT_EQ(h.quantile(1.0), 1000u);
    DelayHistogram empty;
    EXPECT_EQ(empty.quantile(0.5), 0u);
    DelayHistogram huge;
    huge.add(UINT64_MAX);  // past 2^32 us (71 minutes): in the top bucket, the maximum exact
    EXPECT_GE(huge.quantile(0.5), 4'000'000'000u);
    EXPECT_EQ(huge.max(), UINT64_MAX);
}

}  // namespace
