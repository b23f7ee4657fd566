// The game's one source of chance, seeded once; tests pass their own seed.
#pragma once

#include <cstdint>
#include <random>

namespace pikoran::game {

class RandomSource {
public:
    explicit RandomSource(std::uint32_t seed) : engine_(seed) {}

    // A value from 0 to m - 1, and 0 for m <= 0: a non-negative 31-bit number modulo m.
    // Our own reduction, so a seed gives the same deal with every standard library.
    [[nodiscard]] int below(int m) {
        if (m <= 0) return 0;
        const std::uint32_t r = static_cast<std::uint32_t>(engine_()) >> 1;
        return static_cast<int>(r % static_cast<std::uint32_t>(m));
    }

private:
    std::mt19937 engine_;
};

}  // namespace pikoran::game
