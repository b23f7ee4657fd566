// pikoran-make: makes a problem file from a word list.
//
// Reads word lists (one word a line, UTF-8, optionally with a number saying how
// common the word is), groups the words spelt with the same letters into one line
// each, sets the level from the length and the commonness, and writes the lines in
// code page 932 (or UTF-8). Words that can't be dealt are left out with a note.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "file_read.h"
#include "problem_file.h"
#include "problem_line.h"
#include "problem_maker.h"
#include "utf8_cp932.h"
#include "utf8_text.h"

namespace {

using namespace pikoran::maker;

constexpr std::string_view kUsage =
    "Usage: pikoran-make [OPTION]... [WORDLIST]...\n"
    "\n"
    "Makes a Pikoran problem file from word lists: one word a line, UTF-8, optionally\n"
    "followed by blanks and a number saying how common the word is (a count: larger\n"
    "is commoner). Lines starting with \"#\" and empty lines are skipped. With no\n"
    "WORDLIST, or when WORDLIST is -, the list is read from standard input.\n"
    "\n"
    "Words spelt with the same letters make one line with all of them as accepted\n"
    "answers, the commonest first; more than three such words can't all be accepted,\n"
    "so their letters are left out. The level (\"?\" to \"?????\") comes from the number\n"
    "of letters and, when the list has numbers, from how common the line's commonest\n"
    "word is. Words that can't be dealt are left out with a note on standard error:\n"
    "too long or too short, a letter outside code page 932, a \",\" or \"?\" in the word,\n"
    "all letters the same, or too many anagrams.\n"
    "\n"
    "  -o, --output FILE     write the problem file to FILE (default: standard output)\n"
    "  --level-files PREFIX  also write the lines of each level N to PREFIXN.txt\n"
    "  --utf8                write UTF-8 (the game reads it too) instead of code page 932\n"
    "  --rank                the numbers are ranks or costs: smaller is commoner\n"
    "  --min N               leave out words of fewer than N letters (default 2)\n"
    "  --max N               leave out words of more than N letters (default and at most 10)\n"
    "  --anagrams-only       only letters that spell two or more words make a line\n"
    "  --exclude FILE        words never to make a question of, one a line (\"#\" for\n"
    "                        comments, \"word*\" for every word starting so); no line is\n"
    "                        made of their letters either. May be given more than once.\n"
    "  -q, --quiet           no note per word, only the summary\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "\n"
    "Exit status: 0 when the problem file was written, 1 when no line could be made\n"
    "(nothing is written), 2 when a file cannot be read or written or the command\n"
    "line is wrong.\n";

// Generous: the largest word lists we know are a few megabytes.
constexpr std::size_t kMaxWordListBytes = std::size_t{256} << 20;

// options goes straight to MakeProblemSet; an empty output means standard output.
struct Settings {
    Options options;
    std::vector<std::string> inputs;
    std::vector<std::string> exclusionFiles;
    std::string output;
    std::string levelPrefix;
    bool utf8 = false;
    bool quiet = false;
};

// Never returns, so ParseCount and the value lambda can end on it without returning a value.
[[noreturn]] void UsageError(const std::string& message) {
    std::cerr << "pikoran-make: " << message << "\n" << kUsage;
    std::exit(2);
}

// Appends to into rather than replacing it; every list is made to end with a newline, which keeps
// lists from joining and lets main count a list's first line by its newlines.
bool ReadInput(const std::string& path, std::string& into) {
    if (path == "-") {
        into.append(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (!into.empty() && into.back() != '\n') into += '\n';
        return true;
    }
    pikoran::game::FileRead read = pikoran::game::ReadRegularFile(path, kMaxWordListBytes);
    if (!read.ok()) {
        std::cerr << "pikoran-make: " << path
                  << (read.failure == pikoran::game::ReadFailure::TooLarge ? ": too large to read" : ": cannot be read") << "\n";
        return false;
    }
    // Moved, not copied, when it is the first: a list may be hundreds of megabytes.
    if (into.empty()) {
        into = std::move(read.bytes);
    } else {
        into += read.bytes;
    }
    if (!into.empty() && into.back() != '\n') into += '\n';
    return true;
}

// Writes beside the target and renames, so no half-written set is ever left there.
// The file written first gets a fresh name of its own (mkstemp creates it, and
// fails rather than open anything already there), so no link that someone planted
// beside the target is ever followed.
bool WriteFile(const std::string& path, const std::string& bytes) {
    // An empty path or "-" writes to standard output; the stream's state after the flush is the
    // result.
    if (path.empty() || path == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        return static_cast<bool>(std::cout);
    }
    const auto fail = [&path] {
        std::cerr << "pikoran-make: " << path << ": cannot be written\n";
        return false;
    };
    // mkstemp replaces the six Xs in place, which is why part must be a writable copy.
    std::string part = path + ".XXXXXX";
    const int fd = ::mkstemp(part.data());
    if (fd < 0) return fail();
    // mkstemp makes the file for its owner alone; a problem file is made as any other.
    const ::mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ::ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write cut short by a signal is retried; a write of zero bytes counts as failure, so
        // the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // The data is flushed to disk before the rename, so the target never names a file whose
    // contents are not yet written.
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failure, since it is evaluated before ok, so the descriptor is never
    // leaked.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(part.c_str());
        return fail();
    }
    return true;
}

// The text of some lines, in the chosen encoding. A UTF-8 file whose only non-ASCII
// letters are two-byte sequences gets a byte-order mark: without one the game would
// take it for code page 932.
std::string FileText(const std::vector<const Line*>& lines, bool utf8) {
    std::string text;
    for (const Line* line : lines) {
        // Code page 932 output writes the answers as they are; UTF-8 output writes the line's
        // UTF-8 form.
        text += LineText(utf8 ? line->utf8 : line->answers, line->level);
        text += '\n';
    }
    if (utf8) {
        bool nonAscii = false;
        bool wide = false;
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            nonAscii |= b >= 0x80;
            // A byte of 0xE0 or above leads a sequence of three or four bytes. Example: text whose
            // only non-ASCII letter is "é" (C3 A9) gets the mark; text holding kana (E3 …) does
            // not.
            wide |= b >= 0xE0;
        }
        if (nonAscii && !wide) text.insert(0, pikoran::game::kUtf8Bom);
    }
    return text;
}

// Where the lines of each word list start in the lists read one after the other.
struct Source {
    std::string name;
    // The 1-based line of the joined text on which this list's first line falls.
    int firstLine = 1;
};

void PrintNote(const std::vector<Source>& sources, const Note& note, int maxLetters, int minLetters) {
    const Source* source = &sources.front();
    for (const Source& s : sources) {
        if (s.firstLine <= note.line) source = &s;
    }
    std::cerr << source->name << ":" << note.line - source->firstLine + 1 << ": " << pikoran::game::PrintableText(note.word) << ": left out: ";
    if (note.why == LeftOut::TooManyAnagrams) {
        std::cerr << "more than three words of the same letters (";
        for (std::size_t i = 0; i < note.group.size(); ++i) std::cerr << (i ? ", " : "") << pikoran::game::PrintableText(note.group[i]);
        std::cerr << ")";
    } else if (note.why == LeftOut::TooLong) {
        std::cerr << "too long (" << note.letters << " letters, at most " << maxLetters << ")";
    } else if (note.why == LeftOut::TooShort) {
        std::cerr << "too short (" << note.letters << " letters, at least " << minLetters << ")";
    } else {
        std::cerr << Describe(note.why);
    }
    std::cerr << "\n";
}

void PrintSummary(const ProblemSet& set) {
    // Indexed by level from 1 to kLevels; slot 0 stays unused.
    int perLevel[kLevels + 1] = {};
    for (const Line& line : set.lines) ++perLevel[line.level];
    std::cerr << "pikoran-make: " << set.lines.size() << " lines from " << set.words << " words (";
    for (int level = 1; level <= kLevels; ++level) {
        std::cerr << (level > 1 ? ", " : "") << std::string(static_cast<std::size_t>(level), '?') << " "
                  << perLevel[level];
    }
    std::cerr << ")";
    // set.leftOut[i] is labelled names[i], so this list has to keep the order of that array.
    const char* names[kLeftOutKinds] = {"not UTF-8",        "outside code page 932", "with \",\", \"?\" or controls",
                                        "with a bad number", "too short",             "too long",
                                        "all one letter",    "in sets of more than three anagrams",
                                        "with no anagram",   "excluded"};
    bool first = true;
    for (std::size_t i = 0; i < kLeftOutKinds; ++i) {
        if (set.leftOut[i] == 0) continue;
        std::cerr << (first ? "; words left out: " : ", ") << set.leftOut[i] << " " << names[i];
        first = false;
    }
    std::cerr << "\n";
}

int ParseCount(const std::string& option, const char* value) {
    try {
        std::size_t used = 0;
        // stoi throws on text with no number or one out of range, caught below; used rejects
        // trailing text such as "3x".
        const int n = std::stoi(value, &used);
        if (used == std::string_view(value).size() && n >= 1 && n <= pikoran::game::kMaxLetters) return n;
    } catch (const std::exception&) {
    }
    UsageError(option + " wants a number of letters from 1 to 10");
}

Settings ParseArguments(int argc, char** argv) {
    Settings s;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value and skips it, or stops with a usage error
        // if there is none.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) UsageError(arg + " wants a value");
            return argv[++i];
        };
        // "-" names standard input, and after "--" every argument is a word list.
        if (endOfOptions || !arg.starts_with("-") || arg == "-") {
            s.inputs.push_back(arg);
        } else if (arg == "--") {
            endOfOptions = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--version") {
            std::cout << "pikoran-make " << PIKORAN_VERSION << "\n";
            std::exit(0);
        } else if (arg == "-o" || arg == "--output") {
            s.output = value();
        } else if (arg == "--level-files") {
            s.levelPrefix = value();
        } else if (arg == "--utf8") {
            s.utf8 = true;
        } else if (arg == "--rank") {
            s.options.smallerIsCommoner = true;
        } else if (arg == "--min") {
            s.options.minLetters = ParseCount(arg, value());
        } else if (arg == "--max") {
            s.options.maxLetters = ParseCount(arg, value());
        } else if (arg == "--anagrams-only") {
            s.options.anagramsOnly = true;
        } else if (arg == "--exclude") {
            s.exclusionFiles.emplace_back(value());
        } else if (arg == "-q" || arg == "--quiet") {
            s.quiet = true;
        } else {
            UsageError("unknown option " + arg);
        }
    }
    if (s.inputs.empty()) s.inputs.emplace_back("-");
    // Checked after all options are read, so --min and --max may come in any order.
    if (s.options.minLetters > s.options.maxLetters) UsageError("--min is larger than --max");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const Settings s = ParseArguments(argc, argv);

    std::string exclusionText;
    for (const std::string& path : s.exclusionFiles) {
        // Read like word lists, so "-" means standard input here too and each file ends with a
        // newline.
        if (!ReadInput(path, exclusionText)) return 2;
    }
    const Exclusions exclusions = ParseExclusions(exclusionText);

    std::string wordList;
    std::vector<Source> sources;
    for (const std::string& path : s.inputs) {
        // Counted before the list is appended: the lists before it all end in a newline, so this
        // count plus 1 is its first line.
        const auto linesBefore = std::count(wordList.begin(), wordList.end(), '\n');
        sources.push_back({path == "-" ? "(standard input)" : path, static_cast<int>(linesBefore) + 1});
        if (!ReadInput(path, wordList)) return 2;
    }
    const ProblemSet set = MakeProblemSet(wordList, exclusions, s.options);

    if (!s.quiet) {
        for (const Note& note : set.notes) PrintNote(sources, note, s.options.maxLetters, s.options.minLetters);
    }
    PrintSummary(set);
    // Status 1 and no file when no line was made, not even an empty one.
    if (set.lines.empty()) {
        std::cerr << "pikoran-make: no line could be made; nothing written\n";
        return 1;
    }

    std::vector<const Line*> all;
    for (const Line& line : set.lines) all.push_back(&line);
    const std::string text = FileText(all, s.utf8);
    // The limit is checked on the encoded text, so --utf8 output, usually larger, may fail where
    // code page 932 output would fit.
    if (text.size() > pikoran::game::kMaxProblemFileBytes) {
        std::cerr << "pikoran-make: the problem file would be larger than the game reads ("
                  << (pikoran::game::kMaxProblemFileBytes >> 20) << " MB); nothing written\n";
        return 1;
    }
    // The full set is written before the level files, so a failure on a level file still leaves
    // the full set written.
    if (!WriteFile(s.output, text)) return 2;
    if (!s.levelPrefix.empty()) {
        for (int level = 1; level <= kLevels; ++level) {
            std::vector<const Line*> lines;
            for (const Line& line : set.lines) {
                if (line.level == level) lines.push_back(&line);
            }
            const std::string path = s.levelPrefix + std::to_string(level) + ".txt";
            // A level with no lines gets no file; each level file makes its own byte-order-mark
            // choice in FileText.
            if (lines.empty()) continue;
            if (!WriteFile(path, FileText(lines, s.utf8))) return 2;
        }
    }
    return 0;
}
