#include "tests/fuzz/FuzzSample.h"

#include <numeric>

namespace orvfuzz {

std::uint64_t InputSeed(const std::uint8_t* data, std::size_t size) {
    // FNV-1a: any change of a byte moves the seed.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 0x100000001B3ull;
    }
    return hash;
}

std::vector<std::size_t> SampleCases(const std::uint8_t* data, std::size_t size, std::size_t total,
                                     std::size_t count) {
    std::vector<std::size_t> cases;
    if (count >= total) {
        for (std::size_t i = 0; i < total; ++i) cases.push_back(i);
        return cases;
    }
    // A walk from a chosen start with a step prime to total meets count
    // different cases.
    const std::uint64_t seed = InputSeed(data, size);
    const std::size_t start = static_cast<std::size_t>(seed % total);
    std::size_t step = total > 1 ? 1 + static_cast<std::size_t>((seed >> 32) % (total - 1)) : 1;
    while (std::gcd(step, total) != 1) ++step;
    for (std::size_t i = 0; i < count; ++i) cases.push_back((start + i * step) % total);
    return cases;
}

}  // namespace orvfuzz
