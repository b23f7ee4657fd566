// Points and pace: what the speed choice (ComboBox1's item index) is worth.
#pragma once

#include <array>
#include <cstdint>

namespace pikoran::game {

inline constexpr int kSpeedItems = 10;
inline constexpr int kStartSpeedChoice = 4;          // "500"
inline constexpr std::int32_t kAllCorrectBonus = 100000;

// Bonus for answering at a speed choice; no choice (-1) or anything else is worth 0.
[[nodiscard]] constexpr std::int32_t SpeedBonus(int itemIndex) noexcept {
    constexpr std::array<std::int32_t, kSpeedItems> kBonus = {50000, 30000, 20000, 12000, 8000,
                                                              5000,  3000,  2000,  1000,  0};
    return (itemIndex >= 0 && itemIndex < kSpeedItems) ? kBonus[static_cast<std::size_t>(itemIndex)] : 0;
}

// Countdown interval: the item's caption in milliseconds; 0 (no ticks) without a choice.
[[nodiscard]] constexpr int CountdownInterval(int itemIndex) noexcept {
    return itemIndex * 100 + 100;
}

// Points of one correct answer.
[[nodiscard]] constexpr std::int32_t AnswerPoints(int positionLeft, int itemIndex, int letters) noexcept {
    return positionLeft * 100 + SpeedBonus(itemIndex) + letters * 1000;
}

// A question solved after its hint was asked for: half its points, rounded down.
// The all-correct bonus is not part of them and stays whole.
[[nodiscard]] constexpr std::int32_t HintedPoints(std::int32_t points) noexcept { return points / 2; }

}  // namespace pikoran::game
