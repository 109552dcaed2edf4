// The edit-notation formatter, field by field: every record of GRAVO, and
// every number STORE writes, goes through these.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/format.h"

namespace gravo::bench {
namespace {

// Values as the tables hold them: single precision, a few decimals typed.
std::vector<double> tableValues() {
    std::vector<double> v;
    uint32_t x = 1;
    for (int i = 0; i < 64; ++i) {
        x = x * 1103515245u + 12345u;
        const int units = static_cast<int>(x >> 12) % 200000;
        v.push_back(static_cast<float>(units / 100.0 + 500.0));  // an invert, 500.00 to 2499.99
    }
    return v;
}

void BM_F_Invert(benchmark::State& st) {
    const std::vector<double> v = tableValues();
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(F(10, 2, v[i++ & 63]));
}
BENCHMARK(BM_F_Invert);

void BM_F_Manning(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(F(6, 4, 0.013f));
}
BENCHMARK(BM_F_Manning);

// An exact half, which goes away from zero.
void BM_F_Half(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(F(5, 2, 0.125));
}
BENCHMARK(BM_F_Half);

// A double with all 53 bits and many decimals: the full decimal expansion.
void BM_F_LongDouble(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(F(20, 12, 0.1));
}
BENCHMARK(BM_F_LongDouble);

void BM_E(benchmark::State& st) {
    const std::vector<double> v = tableValues();
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(E(10, 3, v[i++ & 63]));
}
BENCHMARK(BM_E);

void BM_G(benchmark::State& st) {
    const std::vector<double> v = tableValues();
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(G(10, 3, v[i++ & 63]));
}
BENCHMARK(BM_G);

void BM_I(benchmark::State& st) {
    long n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(I(10, n++ & 0xffff));
}
BENCHMARK(BM_I);

}  // namespace
}  // namespace gravo::bench
