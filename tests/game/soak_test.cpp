// A long random play: thousands of questions with every kind of event in random order,
// each event followed by the checks of GameDriver. PIKORAN_SOAK_QUESTIONS sets how many
// questions (2,000 by default; scripts/soak.sh plays 100,000) and PIKORAN_SOAK_SEED the
// seed, so a failure can be replayed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "../../fuzz/game_driver.h"

namespace pikoran::game {
namespace {

class RandomBytes {
public:
    explicit RandomBytes(std::uint32_t seed) : engine_(seed) {}
    [[nodiscard]] std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_() & 0xFF); }

private:
    std::mt19937 engine_;
};

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// "VmRSS 3456 kB, VmHWM 4000 kB" of this process, from /proc.
std::string Memory() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:") || line.starts_with("VmHWM:")) {
            const auto value = line.substr(6);
            out += (out.empty() ? "" : ", ") + line.substr(0, 5) + " " + value.substr(value.find_first_not_of(" \t"));
        }
    }
    return out;
}

TEST(Soak, RandomPlayKeepsEveryRule) {
    const long questions = EnvNumber("PIKORAN_SOAK_QUESTIONS", 2000);
    const auto seed = static_cast<std::uint32_t>(EnvNumber("PIKORAN_SOAK_SEED", 20260601));
    driver::GameDriver play(seed, "0\r\nthe other lines stay as they are\r\n");
    ASSERT_TRUE(play.started());
    play.Load(driver::SampleLines(), "/games/words.txt");
    RandomBytes bytes(seed ^ 0x9e3779b9u);

    std::printf("soak: start, %s\n", Memory().c_str());
    long report = questions / 10;
    while (play.tally().deals < questions && play.Step(bytes)) {
        if (play.tally().deals >= report) {
            std::printf("soak: %ld questions, %ld events, %s\n", play.tally().deals, play.tally().events,
                        Memory().c_str());
            report += questions / 10;
        }
    }
    const driver::Tally& t = play.tally();
    ASSERT_EQ(play.failure(), "") << "seed " << seed << ", event " << t.events;
    std::printf("soak: done, %ld questions (%ld correct, %ld timed out, %ld given up), %ld refused deals, "
                "%ld games, %ld saves, %ld events\n",
                t.deals, t.correct, t.timeOuts, t.giveUps, t.refusals, t.gamesEnded, t.saves, t.events);

    // The play must have reached every way a question and a game can end.
    EXPECT_GT(t.correct, 0);
    EXPECT_GT(t.timeOuts, 0);
    EXPECT_GT(t.giveUps, 0);
    EXPECT_GT(t.refusals, 0);
    EXPECT_GT(t.gamesEnded, 0);
    EXPECT_GT(t.saves, 0);
}

}  // namespace
}  // namespace pikoran::game
