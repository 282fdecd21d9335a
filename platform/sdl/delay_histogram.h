#pragma once
// A run's delays (lags, input delays) in a fixed amount of memory however
// long the run: counts in buckets exact to the microsecond below 1024 µs,
// then 64 to each doubling (within 1.6 %), up to 2^32 µs. The median and
// the 99th percentile are read from the buckets; the largest is kept exact.

#include <array>
#include <cstdint>

class DelayHistogram {
public:
    void add(std::uint64_t us);
    std::uint64_t count() const { return count_; }
    std::uint64_t max() const { return max_; }
    // The q-quantile (0..1), as the lower edge of its bucket; 0 when empty.
    std::uint64_t quantile(double q) const;

private:
    static constexpr int exact_bits = 10;  // 0..1023 one bucket each
    static constexpr int sub_bits = 6;     // 64 buckets per doubling above
    static constexpr int top_bits = 32;
    static constexpr int buckets = (1 << exact_bits) + (top_bits - exact_bits) * (1 << sub_bits);
    static int bucket_of(std::uint64_t us);
    static std::uint64_t low_edge(int bucket);
    std::array<std::uint64_t, buckets> counts_{};
    std::uint64_t count_ = 0;
    std::uint64_t max_ = 0;
};
