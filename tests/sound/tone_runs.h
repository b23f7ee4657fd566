// Telling cues apart in a recording of the sound server's output: each test cue is a
// plain sine of its own pitch, so a recording splits into runs of one pitch each.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pikoran::test {

struct Tone {
    std::string name;  // the cue file, "quiz3"
    double hz = 0;
    double seconds = 0;  // how long the file sounds
};

// One stretch of the recording where a tone sounded.
struct ToneRun {
    std::size_t tone = 0;  // index into the tones given
    double start = 0;      // seconds from the recording's first sample
    double length = 0;
};

// 20 ms windows every 5 ms, Hann-weighted; a window belongs to the loudest tone
// whose amplitude there is over `threshold` (of full scale). Runs of one tone with
// gaps of up to `bridge` seconds are one run. Onsets are good to about 10 ms.
[[nodiscard]] inline std::vector<ToneRun> FindToneRuns(const std::vector<std::int16_t>& pcm, double rate,
                                                       const std::vector<Tone>& tones, double threshold = 0.1,
                                                       double bridge = 0.015) {
    const auto window = static_cast<std::size_t>(rate * 0.020);
    const auto hop = static_cast<std::size_t>(rate * 0.005);
    std::vector<double> hann(window);
    double weight = 0;
    for (std::size_t i = 0; i < window; ++i) {
        hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(window - 1));
        weight += hann[i];
    }
    std::vector<ToneRun> runs;
    long open = -1;  // tone of the run still going
    double lastSeen = 0;
    for (std::size_t at = 0; at + window <= pcm.size(); at += hop) {
        long best = -1;
        double bestAmplitude = threshold;
        for (std::size_t t = 0; t < tones.size(); ++t) {
            // Goertzel at the tone's exact pitch.
            const double w = 2 * M_PI * tones[t].hz / rate;
            const double k = 2 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (std::size_t i = 0; i < window; ++i) {
                const double s = hann[i] * pcm[at + i] / 32768.0 + k * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
            const double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / weight;
            if (amplitude > bestAmplitude) {
                bestAmplitude = amplitude;
                best = static_cast<long>(t);
            }
        }
        // A window is placed at the time of its middle.
        const double now = (static_cast<double>(at) + static_cast<double>(window) / 2) / rate;
        if (best >= 0 && best == open && now - lastSeen <= bridge + 0.006) {
            runs.back().length = now - runs.back().start;
            lastSeen = now;
        } else if (best >= 0) {
            runs.push_back({static_cast<std::size_t>(best), now, 0});
            open = best;
            lastSeen = now;
        } else if (now - lastSeen > bridge) {
            open = -1;
        }
    }
    return runs;
}

}  // namespace pikoran::test
