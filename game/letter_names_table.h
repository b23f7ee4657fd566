// The table of spoken letter names, made at build time from the dictionaries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pikoran::game {

// Where a letter's name comes from; the numbers are the ones the table is written with.
enum class LetterNameKind : std::uint8_t {
    Plain = 0,          // kana, Latin, digits and symbols: the letter itself or what it is called
    KanjiWord = 1,      // a kanji by a common word that holds it: "かいしゃ の かい"
    KanjiReadings = 2,  // a kanji no common word names, by its readings: "かい と よむ かんじ"
    Numbered = 3,       // a letter known only by its code: "かんじ 64064", "きごう 33695"
};

struct LetterNameEntry {
    std::uint16_t code;  // a one-byte letter as itself, a two-byte letter as lead * 256 + trail
    std::uint8_t kind;   // a LetterNameKind
    const char* name;    // UTF-8
};

// Sorted by code, every name unique.
extern const LetterNameEntry kLetterNames[];
extern const std::size_t kLetterNameCount;

}  // namespace pikoran::game
