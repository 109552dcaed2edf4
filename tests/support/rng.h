// The random numbers of the generated tests. SplitMix64: the same seed gives
// the same networks and edit sequences with every compiler and library, which
// the standard distributions do not promise.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gravo::test {

class Rng {
public:
    explicit Rng(uint64_t seed) : x_(seed) {}
    uint64_t next() {
        uint64_t z = (x_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from LO to HI inclusive.
    long in(long lo, long hi) { return lo + static_cast<long>(next() % static_cast<uint64_t>(hi - lo + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
    // A word from a list typed in place: pick({"CIRC", "RECT"}).
    std::string pick(const std::vector<std::string>& words) {
        return words[in(0, static_cast<long>(words.size()) - 1)];
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[in(0, static_cast<long>(v.size()) - 1)];
    }
    template <typename T>
    void shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[in(0, static_cast<long>(i) - 1)]);
    }

private:
    uint64_t x_;
};

}  // namespace gravo::test
