// The whole game driven by arbitrary events; every event is followed by the checks of
// GameDriver (clicks, board, timers, score, record).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pikoran::driver;
    InputBytes in(data, size);

    // Seed of the deal, then the record file: a usual one, or up to 31 bytes of the input.
    std::uint32_t seed = 0;
    for (int i = 0; i < 4; ++i) seed = seed << 8 | in.Byte();
    const std::uint8_t recordByte = in.Byte();
    std::string record = "1000\r\nthe second line stays\r\n";
    if (recordByte & 0x80) {
        record.assign(recordByte % 32, '\0');
        for (char& c : record) c = static_cast<char>(in.Byte());
    }

    GameDriver driver(seed, record);
    if (driver.started()) {
        driver.Load(SampleLines(), "/games/words.txt");
        while (!in.Done() && driver.Step(in)) {
        }
    }
    if (!driver.failure().empty()) {
        std::fprintf(stderr, "game: %s (after %ld events)\n", driver.failure().c_str(), driver.tally().events);
        std::abort();
    }
    return 0;
}
