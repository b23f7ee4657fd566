// What a window under test is handed instead of the real boxes and cues: boxes
// recorded, never shown (so no test waits on a modal loop), cues recorded, never
// heard, and one fixed seed, so every run deals the same.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QStringList>

#include "Unit1.h"
#include "cue_sink.h"
#include "dialogs.h"
#include "random_source.h"
#include "record_store.h"

namespace pikoran::ui::testing {

inline constexpr std::uint32_t kFixedSeed = 20240601;

class RecordingDialogs final : public Dialogs {
public:
    void message(QWidget*, const QString& text) override { messages << text; }
    void error(QWidget*, const QString& message) override { errors << message; }

    QStringList messages;
    QStringList errors;
};

class RecordingCues final : public CueSink {
public:
    void play(pikoran::game::Cue cue) override { played.push_back(cue); }

    std::vector<pikoran::game::Cue> played;
};

// The boxes and cues of one form, and the store of the record in its folder, kept
// for as long as the form lives.
struct FormDoubles {
    RecordingDialogs dialogs;
    RecordingCues cues;
    std::unique_ptr<pikoran::platform::RecordStore> records;

    [[nodiscard]] Tvorta::Services services(const QString& folder, std::uint32_t seed = kFixedSeed) {
        records = std::make_unique<pikoran::platform::RecordStore>(pikoran::platform::RecordFilePath(folder));
        return {pikoran::game::RandomSource(seed), dialogs, cues, *records};
    }
};

}  // namespace pikoran::ui::testing
