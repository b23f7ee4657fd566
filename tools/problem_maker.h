// Making problem lines from a word list: anagram groups, levels, and the words left out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran::maker {

inline constexpr int kLevels = 5;
inline constexpr int kMaxAnswers = 3;

struct Options {
    int minLetters = 2;           // shorter words are left out
    int maxLetters = 10;          // longer words are left out; the game deals at most ten
    bool smallerIsCommoner = false;  // the second column is a rank or cost, not a count
    bool anagramsOnly = false;    // only letters that spell two or more words make a line
};

// Why a word did not make it into a line.
enum class LeftOut {
    NotUtf8,          // the line is no well-formed UTF-8
    NotCp932,         // some letter has no code in code page 932
    Separator,        // holds "," or "?", which the problem line keeps for itself, or a control character
    BadFrequency,     // the second column is no number, or there are more than two columns
    TooShort,         // fewer letters than Options::minLetters
    TooLong,          // more letters than Options::maxLetters
    OneKindOfLetter,  // every letter the same: dealt, it is already solved
    TooManyAnagrams,  // more than three words of the same letters: can't all be accepted
    NoAnagram,        // with Options::anagramsOnly: no other word of the same letters
    Excluded,         // on the exclusion list, or spelt with the letters of a word on it
};
inline constexpr std::size_t kLeftOutKinds = 10;

struct Note {
    int line = 0;          // line of the word list, from 1
    std::string word;      // as written there (UTF-8; may be malformed for NotUtf8)
    LeftOut why = LeftOut::NotUtf8;
    int letters = 0;       // for TooShort and TooLong
    std::vector<std::string> group;  // for TooManyAnagrams: every word of those letters, UTF-8
};

struct Line {
    int level = 1;                     // 1 to 5: the number of "?" marks
    std::optional<int> common;         // commonness step of the first answer, 0 to 4; none without numbers
    std::vector<std::string> answers;  // code page 932, the commonest first
    std::vector<std::string> utf8;     // the same answers as UTF-8
};

struct ProblemSet {
    std::vector<Line> lines;  // by level, then by first answer
    std::vector<Note> notes;  // in order of the word list (groups at their first word)
    int words = 0;            // words read (lines that hold one)
    std::array<int, kLeftOutKinds> leftOut{};  // words left out, by LeftOut
};

// A list of words not to make questions of: one a line, UTF-8; "#" starts a
// comment line; a trailing "*" makes the entry a prefix of every word it covers.
struct Exclusions {
    std::vector<std::string> words;
    std::vector<std::string> prefixes;
};
[[nodiscard]] Exclusions ParseExclusions(std::string_view utf8);

// Makes the lines of a problem set from a word list: one word a line, UTF-8 (a
// byte-order mark is dropped), optionally followed by blanks and a number that
// says how common the word is; "#" starts a comment line, empty lines are skipped.
//
// Words spelt with the same letters, in any order, make one line with all of them as
// its answers; a word listed twice counts once, with its commonest number. A word
// on the exclusion list is left out, and so is every word of its letters, so no
// question can be arranged into it. The level comes from the number of letters and,
// when the list has numbers, from how common the line's commonest word is.
[[nodiscard]] ProblemSet MakeProblemSet(std::string_view wordList, const Exclusions& exclusions,
                                        const Options& options);

// The level of a line of `letters` letters whose commonest word lies in commonness
// step `common` (0 the commonest to 4), or without numbers (nullopt): 1 to 5.
[[nodiscard]] int LevelOf(int letters, std::optional<int> common);

// A made line as it is written: the answers joined by ",", then one "?" per level.
[[nodiscard]] std::string LineText(const std::vector<std::string>& answers, int level);

// Words of the note's kind, in plain English for the maker's messages.
[[nodiscard]] std::string_view Describe(LeftOut why);

}  // namespace pikoran::maker
