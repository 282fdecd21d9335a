/*
 * Counts delays in fixed buckets and reads quantiles back from the counts. add() files a value by
 * bucket_of(), and quantile() turns the bucket it stops in back into microseconds by low_edge(),
 * so a change to one mapping needs the same change in the other.
 */
#include "platform/sdl/delay_histogram.h"

#include <algorithm>
#include <bit>

int DelayHistogram::bucket_of(std::uint64_t us) {
    if (us < (1u << exact_bits)) return static_cast<int>(us);
    // Keeps the index inside counts_; max_ still gets the unclamped value.
    us = std::min<std::uint64_t>(us, (std::uint64_t{1} << top_bits) - 1);
    const int top = std::bit_width(us) - 1;  // exact_bits .. top_bits - 1
    // For 1500, top is 10 and sub is 29, giving bucket 1053, whose low edge is 1488.
    const auto sub = static_cast<int>((us >> (top - sub_bits)) & ((1u << sub_bits) - 1));
    return (1 << exact_bits) + (top - exact_bits) * (1 << sub_bits) + sub;
}

std::uint64_t DelayHistogram::low_edge(int bucket) {
    if (bucket < (1 << exact_bits)) return static_cast<std::uint64_t>(bucket);
    const int above = bucket - (1 << exact_bits);
    const int top = exact_bits + above / (1 << sub_bits);
    const int sub = above % (1 << sub_bits);
    return (std::uint64_t{1} << top) + (static_cast<std::uint64_t>(sub) << (top - sub_bits));
}

void DelayHistogram::add(std::uint64_t us) {
    ++counts_[static_cast<std::size_t>(bucket_of(us))];
    ++count_;
    max_ = std::max(max_, us);
}

std::uint64_t DelayHistogram::quantile(double q) const {
    if (count_ == 0) return 0;
    if (q >= 1.0) return max_;
    // The k-th smallest (from 0), as a sorted list of every sample would give it.
    const auto k = static_cast<std::uint64_t>(q * static_cast<double>(count_ - 1));
    std::uint64_t seen = 0;
    for (int b = 0; b < buckets; ++b) {
        seen += counts_[static_cast<std::size_t>(b)];
        if (seen > k) return std::min(low_edge(b), max_);
    }
    return max_;
}
