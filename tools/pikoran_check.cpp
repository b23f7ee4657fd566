// pikoran-check: shows, line by line, how the game takes a problem file.
//
// Each file is read whole and cut into lines exactly as the game loads it (a UTF-8
// file is converted to code page 932 first). The game drops empty lines before it
// draws one, so they are only counted; every other line is split as a deal splits
// it and shown with its verdict, level, accepted answers and letters, in UTF-8.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cp932.h"
#include "file_read.h"
#include "problem_file.h"
#include "problem_line.h"
#include "problem_maker.h"
#include "utf8_cp932.h"
#include "utf8_text.h"

namespace {

using pikoran::game::LineRefusal;
using pikoran::game::SplitLine;

// Printed to standard output for --help and to standard error after a command-line mistake; both
// paths then end the run, with status 0 and 2 respectively.
constexpr std::string_view kUsage =
    "Usage: pikoran-check [--json] [--strict] [--exclude LIST]... FILE...\n"
    "       pikoran-check --help | --version\n"
    "\n"
    "Shows how Pikoran takes each line of its problem files: whether the line can be\n"
    "dealt or the message the game refuses it with, its level marks, its accepted\n"
    "answers and the letters dealt onto the board. Files may be code page 932 or\n"
    "UTF-8 or UTF-16 with its byte-order mark (converted as the game converts them).\n"
    "A UTF-8 line with bad bytes or a character code page 932 lacks is named with\n"
    "the byte offset of the fault and counted as refused; the game leaves it out.\n"
    "UTF-32 files are refused.\n"
    "Empty lines are dropped by the game before it draws a line: they are counted,\n"
    "not shown. Text is printed as UTF-8; bytes that are no code page 932 text and\n"
    "control characters show as \\xNN, in file names too. Files over 32 MB are\n"
    "refused, as the game refuses them.\n"
    "Each line also shows its chance of being dealt already solved: the orders of\n"
    "its letters that spell an accepted answer over all distinct orders (a letter\n"
    "that repeats counts once); each file shows the average over its lines.\n"
    "A first answer that ends in a lone lead byte of a two-byte character gets a\n"
    "note: the game deals it as a letter of its own, but it is mostly a cut character.\n"
    "\n"
    "  --json    one JSON object per line: file, line, ok, error, level, answers,\n"
    "            letters, notes, solved (orders that spell an answer), orders\n"
    "            and chance (and offset, for a line the game leaves out);\n"
    "            then one per file: file, summary (with average_chance); for a file\n"
    "            that can't be read: file, error\n"
    "  --strict  notes (an answer that no order of the letters can make) count as\n"
    "            failures too\n"
    "  --exclude LIST  words no line may hold, one a line, UTF-8 (\"#\" comments,\n"
    "            \"word*\" for every word starting so), such as english.excluded and\n"
    "            japanese.excluded beside the game: a note for an answer that is one,\n"
    "            starts with a \"word*\" entry or holds an entry of five letters or\n"
    "            more (three for kana, two with a kanji), and for letters that can be\n"
    "            arranged into one. May be given more than once.\n"
    "  --help    this text\n"
    "  --version the version\n"
    "\n"
    "Exit status: 0 when every line can be dealt, 1 when some line is refused (or,\n"
    "with --strict, has a note), 2 when a file cannot be read or the command line\n"
    "is wrong.\n";

// Shown verbatim, through ErrorText, as the error of a line the split refuses as
// LineRefusal::TooLong, in both the text and the JSON output.
constexpr std::string_view kTooLong = "問題文が長すぎだよ";
// The error text ErrorText gives for LineRefusal::NoText; it is also what the record for a file
// with nothing left to deal shows.
constexpr std::string_view kNoText = "問題文がないよ";

// Files are checked in the order given; the exclusion files are read in order and joined into one
// list before any file is checked.
struct Options {
    bool json = false;
    bool strict = false;
    std::vector<std::string> files;
    std::vector<std::string> exclusionFiles;
};

// Counts for one file, later added into the run's total; lines is the size of the file's line
// list, empty and faulted lines included, while refused also counts faults past the last line and
// the record added for a file with nothing left to deal.
struct Tally {
    int lines = 0;
    int dealable = 0;
    int refused = 0;
    int empty = 0;
    int notes = 0;
    double chances = 0;  // the dealable lines' chances of being dealt solved, summed

    Tally& operator+=(const Tally& o) {
        lines += o.lines;
        dealable += o.dealable;
        refused += o.refused;
        empty += o.empty;
        notes += o.notes;
        chances += o.chances;
        return *this;
    }
    // Averaged over dealable lines only, so refused and empty lines do not pull the average down;
    // with no dealable line it is 0 rather than a division by zero.
    [[nodiscard]] double AverageChance() const { return dealable > 0 ? chances / dealable : 0; }
};

// How often a deal comes out already solved: of the distinct orders of the letters
// (the shuffle makes each equally likely), how many spell an accepted answer.
struct DealChance {
    // Cannot exceed orders: one order joins into one string, so it can spell at most one of the
    // distinct answers counted.
    std::uint64_t solved = 0;
    // The multinomial count n!/(n1!·n2!·…), where each n is how often one distinct letter occurs;
    // 0 for a refused line or one without letters.
    std::uint64_t orders = 0;
    [[nodiscard]] double Value() const { return orders > 0 ? static_cast<double>(solved) / static_cast<double>(orders) : 0; }
};

// The number of distinct orders of the letters whose joined bytes are `answer`.
std::uint64_t OrdersSpelling(const std::vector<std::string>& kinds, std::vector<int>& left, std::string_view answer,
                             std::map<std::vector<int>, std::uint64_t>& memo) {
    // Once the whole answer is consumed, the order only counts if it also used up every letter;
    // leftover letters would make a longer string.
    if (answer.empty()) return std::all_of(left.begin(), left.end(), [](int n) { return n == 0; }) ? 1 : 0;
    // Keying the memo on the remaining counts alone is enough because each kind has a fixed byte
    // length, so the counts fix how much of the answer is already matched.
    if (const auto it = memo.find(left); it != memo.end()) return it->second;
    std::uint64_t ways = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // Kinds are distinct strings, so two equal letters are tried once, and only distinct
        // orders are counted rather than n! permutations.
        if (left[k] == 0 || !answer.starts_with(kinds[k])) continue;
        // Takes one letter, counts the orders of the rest that spell the remainder, and restores
        // the count, so the caller's vector comes back unchanged.
        --left[k];
        ways += OrdersSpelling(kinds, left, answer.substr(kinds[k].size()), memo);
        ++left[k];
    }
    memo[left] = ways;
    return ways;
}

// Returns 0/0 for a refused line or one with no letters, which Value turns into a chance of 0.
DealChance ChanceOf(const SplitLine& s) {
    DealChance c;
    if (!s.ok() || s.letters.empty()) return c;
    // A std::map groups equal letters and keeps the kinds in sorted order; left[k] starts as the
    // count of kinds[k].
    std::map<std::string, int> counts;
    for (const std::string& l : s.letters) ++counts[l];
    std::vector<std::string> kinds;
    std::vector<int> left;
    // Example: letters a, a, b. For a (n=2, placed=0) the steps give 1·1/1=1, then 1·2/2=1. For b
    // (placed=2) they give 1·3/1=3, so the orders are aab, aba and baa.
    c.orders = 1;
    int placed = 0;
    for (const auto& [letter, n] : counts) {
        kinds.push_back(letter);
        left.push_back(n);
        // orders *= C(placed + n, n), one factor at a time so it stays exact.
        for (int i = 1; i <= n; ++i) c.orders = c.orders * static_cast<std::uint64_t>(placed + i) / static_cast<std::uint64_t>(i);
        placed += n;
    }
    std::vector<std::string> seen;
    for (const std::string& a : s.answers) {
        // A repeated answer is skipped so its orders are not counted twice; an empty answer spells
        // nothing.
        if (a.empty() || std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
        seen.push_back(a);
        // A fresh memo for each answer, because the memo's key holds only the letter counts and
        // not which answer is being spelt.
        std::map<std::vector<int>, std::uint64_t> memo;
        c.solved += OrdersSpelling(kinds, left, a, memo);
    }
    return c;
}

// Letters (code points) of a UTF-8 word, and whether one is a kanji.
std::size_t CodePoints(std::string_view utf8) {
    // Counts every byte that is not a continuation byte (10xxxxxx), so "かな", six bytes, gives 2.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}
bool HoldsKanji(std::string_view utf8) {
    // U+4E00 to U+9FFF start with the bytes E4 to E9.
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        // Continuation bytes lie from 0x80 to 0xBF, so only a lead byte can fall in this range.
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xE4 && b <= 0xE9;
    });
}

// An anagram key: the word is cut into code points (a lead byte plus its continuation bytes), they
// are sorted bytewise and joined, so "tea" and "eat" both give "aet".
std::string SortedLetters(std::string_view utf8) {
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        letters.emplace_back(utf8.substr(i, n));
        i += n;
    }
    std::sort(letters.begin(), letters.end());
    std::string key;
    for (const std::string& l : letters) key += l;
    return key;
}

// The words no line may hold, and the letters no line may be made of.
struct Offence {
    // The parsed exclusion list; its whole words and "word*" prefixes are matched as given.
    pikoran::maker::Exclusions list;
    std::vector<std::string> inside;  // entries that count inside longer words too
    // Anagram key to excluded word; try_emplace keeps the first word listed for each key.
    std::map<std::string, std::string> byLetters;

    explicit Offence(pikoran::maker::Exclusions l) : list(std::move(l)) {
        for (const std::string& w : list.words) {
            const std::size_t n = CodePoints(w);
            const bool ascii = std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            // For example, a five-letter ASCII word, a three-letter kana word or a two-letter word
            // holding a kanji is also sought inside longer answers; shorter entries only match a
            // whole answer or an arrangement of the letters.
            if (n >= 5 || (!ascii && n >= 3) || (HoldsKanji(w) && n >= 2)) inside.push_back(w);
            byLetters.try_emplace(SortedLetters(w), w);
        }
    }

    // Notes for the answers (UTF-8) of one line.
    [[nodiscard]] std::vector<std::string> Check(const std::vector<std::string>& answers) const {
        // Each answer gets at most one note, the first that applies among: an exact entry, an
        // excluded prefix, an entry held inside it.
        std::vector<std::string> notes;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const std::string& a = answers[i];
            if (a.empty()) continue;
            // Answers are numbered from 1, as Notes numbers them.
            const std::string which = "answer " + std::to_string(i + 1);
            if (std::find(list.words.begin(), list.words.end(), a) != list.words.end()) {
                notes.push_back(which + " is on the exclusion list");
                continue;
            }
            const auto prefix = std::find_if(list.prefixes.begin(), list.prefixes.end(),
                                             [&](const std::string& p) { return a.starts_with(p); });
            if (prefix != list.prefixes.end()) {
                notes.push_back(which + " starts with the excluded \"" + *prefix + "\"");
                continue;
            }
            const auto held = std::find_if(inside.begin(), inside.end(),
                                           [&](const std::string& w) { return a.find(w) != std::string::npos; });
            if (held != inside.end()) notes.push_back(which + " holds the excluded \"" + *held + "\"");
        }
        // Only the first answer's letters are compared by anagram key; an excluded word equal to
        // that answer itself is skipped here because the exact-entry check above reports it.
        if (!answers.empty() && !answers[0].empty()) {
            if (const auto it = byLetters.find(SortedLetters(answers[0])); it != byLetters.end() && it->second != answers[0]) {
                notes.push_back("the letters can be arranged into the excluded \"" + it->second + "\"");
            }
        }
        return notes;
    }
};

// Whether some order of the letters, joined, spells `answer`: the board can only
// ever show such an order, so any other answer can never be judged correct.
bool CanBeFormed(const std::vector<std::string>& letters, std::string_view answer) {
    // A search over subsets: a mask is the set of letters used so far, and it is reached when
    // those letters, in some order, spell the first length[mask] bytes of the answer.
    const std::size_t n = letters.size();
    std::vector<std::size_t> length(std::size_t{1} << n, 0);
    std::vector<bool> reached(std::size_t{1} << n, false);
    reached[0] = true;
    // Adding a letter always yields a larger mask, so scanning masks upward finishes every mask
    // before it is extended; the stored length depends only on the mask, so writing it again
    // stores the same value.
    for (std::size_t mask = 0; mask < reached.size(); ++mask) {
        if (!reached[mask]) continue;
        for (std::size_t i = 0; i < n; ++i) {
            if (mask & (std::size_t{1} << i)) continue;
            const std::size_t next = mask | (std::size_t{1} << i);
            // Example: letters "ab" and "c" with answer "cab". Mask 0 takes "c" and reaches mask 2
            // at length 1; mask 2 then takes "ab" and reaches mask 3 at length 3, the answer's
            // full size.
            if (answer.substr(length[mask]).starts_with(letters[i])) {
                reached[next] = true;
                length[next] = length[mask] + letters[i].size();
            }
        }
    }
    // True only when all letters are used and exactly the whole answer is spelt.
    return reached.back() && length.back() == answer.size();
}

std::vector<std::string> Notes(const SplitLine& s) {
    std::vector<std::string> notes;
    // A refused line gets no notes; the --strict count only ever covers dealable lines.
    if (!s.ok()) return notes;
    // Checks the last letter: one byte that is a lead byte of a two-byte character.
    if (!s.letters.empty() && s.letters.back().size() == 1 &&
        pikoran::game::IsLeadByte(static_cast<unsigned char>(s.letters.back()[0]))) {
        notes.emplace_back("the first answer ends in a lone lead byte, dealt as a letter of its own: "
                           "probably a cut character");
    }
    // Starts at the second answer; the first answer is not tested against the letters here.
    for (std::size_t i = 1; i < s.answers.size(); ++i) {
        if (!s.answers[i].empty() && !CanBeFormed(s.letters, s.answers[i])) {
            notes.push_back("answer " + std::to_string(i + 1) + " can't be made from the letters");
        }
    }
    return notes;
}

// None gives an empty view; callers only show this text for a refused line.
std::string_view ErrorText(LineRefusal refusal) {
    switch (refusal) {
        case LineRefusal::TooLong: return kTooLong;
        case LineRefusal::NoText: return kNoText;
        case LineRefusal::None: break;
    }
    return {};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A file name as it may be printed: bytes that are no UTF-8 come out as \xNN, and so
// (unless JSON escapes them itself) do control characters and the marks that turn
// the direction of text, so no name can move the cursor, colour the terminal or
// start a report line of its own.
std::string ShownName(std::string_view name, bool forJson) {
    return forJson ? pikoran::game::WellFormedText(name) : pikoran::game::PrintableText(name);
}

// The shift turns bytes into whole megabytes, rounding down: 33554432 >> 20 gives 32.
std::string TooLargeMessage(const std::string& shown) {
    return "ファイル " + shown + " は大きすぎて読めません (" + std::to_string(pikoran::game::kMaxProblemFileBytes >> 20) +
           " MB まで)";
}

// Keeps a reference to the options, so they must outlive the checker; offence may be null when no
// exclusion list was given.
class Checker {
public:
    Checker(const Options& options, const Offence* offence) : options_(options), offence_(offence) {}

    // Checks one file; false when it could not be read.
    bool Check(const std::string& path, Tally& total) {
        // Uses the same byte limit as the game, so a file the game refuses as too large is refused
        // here too.
        const pikoran::game::FileRead read = pikoran::game::ReadRegularFile(path, pikoran::game::kMaxProblemFileBytes);
        const std::string shown = ShownName(path, false);
        if (!read.ok()) {
            return Unreadable(path, read.failure == pikoran::game::ReadFailure::TooLarge
                                        ? TooLargeMessage(shown)
                                        : "ファイル " + shown + " は開けません");
        }
        const pikoran::game::ProblemFile file = pikoran::game::ReadProblemFile(read.bytes);
        // A refused UTF-32 file gets its own message; any other refusal is reported as UTF-16 that
        // could not be converted.
        if (file.refused && file.encoding == pikoran::game::ProblemFileEncoding::Utf32) {
            return Unreadable(path, "ファイル " + shown + " は UTF-32 なので読めません");
        }
        if (file.refused) return Unreadable(path, "ファイル " + shown + " の UTF-16 を変換できません");
        Tally tally;
        tally.lines = static_cast<int>(file.lines.size());
        // Faults are consumed in step with the lines, which assumes they come in ascending line
        // order.
        std::size_t nextFault = 0;
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            // A UTF-8 line that could not be converted: the game has it empty and
            // never deals it.
            if (nextFault < file.faults.size() && file.faults[nextFault].line == i + 1) {
                ++tally.refused;
                PrintFault(path, file.faults[nextFault++]);
                continue;
            }
            if (file.lines[i].empty()) {
                ++tally.empty;
                continue;
            }
            const SplitLine s = pikoran::game::SplitProblemLine(file.lines[i]);
            std::vector<std::string> notes = Notes(s);
            // The exclusion list is UTF-8 while the split answers are code page 932, so each
            // answer is converted first; refused lines are not checked.
            if (offence_ && s.ok()) {
                std::vector<std::string> utf8;
                for (const std::string& a : s.answers) utf8.push_back(shown_(a));
                for (std::string& note : offence_->Check(utf8)) notes.push_back(std::move(note));
            }
            const DealChance chance = ChanceOf(s);
            // Adds one to exactly one of the two counters, picked by the verdict.
            ++(s.ok() ? tally.dealable : tally.refused);
            if (s.ok()) tally.chances += chance.Value();
            if (!notes.empty()) ++tally.notes;
            Print(path, static_cast<int>(i + 1), s, notes, chance);
        }
        // A last line without a break that came out empty is no line at all.
        for (; nextFault < file.faults.size(); ++nextFault) {
            ++tally.refused;
            PrintFault(path, file.faults[nextFault]);
        }
        // Example: a file whose lines are all empty ends with no dealable and no refused line, so
        // one refused record, numbered 0, is added.
        if (tally.dealable + tally.refused == 0) {
            // Nothing left to draw: the deal splits an empty line and refuses it.
            ++tally.refused;
            // Line number 0 makes Print leave the number out; the empty DealChance is 0/0 and is
            // not printed for a refused line.
            Print(path, 0, pikoran::game::SplitProblemLine(""), {"no line left to deal once the empty lines are dropped"}, {});
        }
        PrintSummary(path, tally, file.encoding);
        total += tally;
        return true;
    }

    // Text output only, and main calls it only when more than one file was given; JSON output has
    // no total record.
    void PrintTotal(const Tally& total) const {
        if (options_.json) return;
        std::cout << "total: " << total.lines << " lines: " << total.dealable << " dealable, " << total.refused
                  << " refused, " << total.empty << " empty lines dropped by the game";
        if (total.notes > 0) std::cout << ", " << total.notes << " with notes";
        std::cout << "; solved at the deal " << Percent(total.AverageChance()) << " on average\n";
    }

private:
    // The game's message for a file it can't read, on standard error, and with
    // --json a record of its own, so a reader of the records misses no file.
    bool Unreadable(const std::string& path, const std::string& message) {
        // The message goes to standard error in both modes, so a failed file is reported even when
        // standard output is a JSON stream.
        std::cerr << message << "\n";
        if (options_.json) {
            nlohmann::ordered_json j;
            j["file"] = ShownName(path, true);
            j["error"] = message;
            // One compact line per record; the replace handler turns bytes that are not UTF-8 into
            // U+FFFD instead of letting dump throw.
            std::cout << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        }
        return false;
    }

    void Print(const std::string& path, int lineNo, const SplitLine& s, const std::vector<std::string>& notes,
               const DealChance& chance) {
        std::vector<std::string> answers;
        for (const std::string& a : s.answers) answers.push_back(shown_(a));
        std::vector<std::string> letters;
        // Letters are listed only for a dealable line; a refused line shows none.
        if (s.ok()) {
            for (const std::string& l : s.letters) letters.push_back(shown_(l));
        }
        const std::string_view error = ErrorText(s.refusal);

        if (options_.json) {
            nlohmann::ordered_json j;
            j["file"] = ShownName(path, true);
            j["line"] = lineNo;
            j["ok"] = s.ok();
            // JSON null for a dealable line, so readers can test the error against null.
            j["error"] = s.ok() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(std::string(error));
            j["level"] = s.level;
            j["answers"] = answers;
            j["letters"] = letters;
            j["notes"] = notes;
            j["solved"] = chance.solved;
            j["orders"] = chance.orders;
            j["chance"] = chance.Value();
            std::cout << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
            return;
        }

        const std::string shown = ShownName(path, false);
        std::cout << shown << ":";
        // Record 0 is the added line of a file with nothing to deal; it has no line number.
        if (lineNo > 0) std::cout << lineNo << ":";
        std::cout << " " << (s.ok() ? std::string_view("ok") : error) << "  level " << Quoted(s.level) << "  answers";
        for (const std::string& a : answers) std::cout << " " << Quoted(a);
        std::cout << "  letters";
        for (const std::string& l : letters) std::cout << " " << Quoted(l);
        // Shown as a fraction, for example 1/3 for letters a, a, b when only "aab" is accepted.
        if (s.ok()) std::cout << "  solved at the deal " << chance.solved << "/" << chance.orders;
        std::cout << "\n";
        for (const std::string& note : notes) {
            std::cout << shown << ":";
            if (lineNo > 0) std::cout << lineNo << ":";
            std::cout << " note: " << note << "\n";
        }
    }

    void PrintFault(const std::string& path, const pikoran::game::Utf8LineFault& fault) const {
        const std::string error = fault.malformed ? "not UTF-8 at byte offset " + std::to_string(fault.offset)
                                                  : "a character code page 932 lacks at byte offset " +
                                                        std::to_string(fault.offset);
        // The keys match Print's records, with empty values and 0 chances, plus the offset, so a
        // reader can handle both kinds of record alike.
        if (options_.json) {
            nlohmann::ordered_json j;
            j["file"] = ShownName(path, true);
            j["line"] = fault.line;
            j["ok"] = false;
            j["error"] = error + ": the game leaves the line out";
            j["level"] = "";
            j["answers"] = nlohmann::ordered_json::array();
            j["letters"] = nlohmann::ordered_json::array();
            j["notes"] = nlohmann::ordered_json::array();
            j["solved"] = 0;
            j["orders"] = 0;
            j["chance"] = 0.0;
            j["offset"] = fault.offset;
            std::cout << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
            return;
        }
        std::cout << ShownName(path, false) << ":" << fault.line << ": " << error << ": the game leaves the line out\n";
    }

    void PrintSummary(const std::string& path, const Tally& t, pikoran::game::ProblemFileEncoding encoding) const {
        // A code page 932 file sets neither flag.
        const bool fromUtf8 = encoding == pikoran::game::ProblemFileEncoding::Utf8;
        const bool fromUtf16 = encoding == pikoran::game::ProblemFileEncoding::Utf16;
        if (options_.json) {
            nlohmann::ordered_json j;
            j["file"] = ShownName(path, true);
            j["summary"] = {{"lines", t.lines}, {"dealable", t.dealable}, {"refused", t.refused}, {"empty", t.empty},
                            {"notes", t.notes}, {"utf8", fromUtf8},       {"utf16", fromUtf16},
                            {"average_chance", t.AverageChance()}};
            std::cout << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
            return;
        }
        std::cout << ShownName(path, false) << ": " << t.lines << " lines: " << t.dealable << " dealable, " << t.refused
                  << " refused, " << t.empty << " empty lines dropped by the game";
        if (t.notes > 0) std::cout << ", " << t.notes << " with notes";
        if (fromUtf8) std::cout << " (read as UTF-8)";
        if (fromUtf16) std::cout << " (read as UTF-16)";
        std::cout << "; solved at the deal " << Percent(t.AverageChance()) << " on average\n";
    }

    static std::string Percent(double chance) {
        std::ostringstream out;
        // For example, 0.125 prints as "12.50%".
        out << std::fixed << std::setprecision(2) << 100 * chance << "%";
        return out.str();
    }

    const Options& options_;
    const Offence* offence_;
    // Turns the code page 932 answers and letters into the UTF-8 that both outputs print and the
    // exclusion check compares.
    pikoran::game::Cp932ToUtf8 shown_;
};

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    Options options;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is taken as a file name, and after "--" every argument is.
        if (!endOfOptions && arg.starts_with("-") && arg != "-") {
            if (arg == "--") {
                endOfOptions = true;
            } else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else if (arg == "--version") {
                std::cout << "pikoran-check " << PIKORAN_VERSION << "\n";
                return 0;
            } else if (arg == "--json") {
                options.json = true;
            } else if (arg == "--strict") {
                options.strict = true;
            } else if (arg == "--exclude") {
                if (i + 1 >= argc) {
                    std::cerr << "pikoran-check: --exclude wants a file\n" << kUsage;
                    return 2;
                }
                // Advances i past the value, so the list's name is never read as a file to check.
                options.exclusionFiles.emplace_back(argv[++i]);
            } else {
                std::cerr << "pikoran-check: unknown option " << arg << "\n" << kUsage;
                return 2;
            }
        } else {
            options.files.push_back(arg);
        }
    }
    // With no file given, the usage goes to standard error and the status is 2, as for any other
    // command-line mistake.
    if (options.files.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    std::optional<Offence> offence;
    if (!options.exclusionFiles.empty()) {
        // The lists are joined with a newline after each, so the last line of one cannot run into
        // the first line of the next.
        std::string text;
        for (const std::string& path : options.exclusionFiles) {
            const pikoran::game::FileRead read = pikoran::game::ReadRegularFile(path, pikoran::game::kMaxProblemFileBytes);
            if (!read.ok()) {
                std::cerr << "pikoran-check: " << ShownName(path, false) << ": cannot be read\n";
                return 2;
            }
            text += read.bytes;
            text += '\n';
        }
        offence.emplace(pikoran::maker::ParseExclusions(text));
    }
    // The pointer into the optional stays valid because offence lives until main returns.
    Checker checker(options, offence ? &*offence : nullptr);
    Tally total;
    bool unreadable = false;
    // Every file is checked even after one fails, so a single run reports them all.
    for (const std::string& path : options.files) {
        if (!checker.Check(path, total)) unreadable = true;
    }
    if (options.files.size() > 1) checker.PrintTotal(total);
    std::cout.flush();

    // An unreadable file outranks refused lines: status 2 beats 1.
    if (unreadable) return 2;
    if (total.refused > 0 || (options.strict && total.notes > 0)) return 1;
    return 0;
}
