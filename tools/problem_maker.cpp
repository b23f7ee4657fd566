// Making problem lines from a word list.
#include "problem_maker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "cp932.h"
#include "utf8_cp932.h"
#include "utf8_text.h"

namespace pikoran::maker {

namespace {

constexpr std::string_view kBlanks = " \t";

// A word of the list while it is read.
struct Word {
    int line = 0;
    std::string utf8;
    std::string cp932;
    std::optional<double> frequency;
    std::string key;  // its letters in byte order: the same for every anagram
    bool excluded = false;
};

[[nodiscard]] std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

constexpr std::size_t kMaxLetterBytes = 4;
constexpr std::size_t kAbridgedBytes = 40;

// Characters of UTF-8 text (malformed bytes count one each), at most INT_MAX.
[[nodiscard]] int CharacterCount(std::string_view utf8) {
    const auto n = static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

// The start of a long word for a note: cut before a character, and "…" behind it.
[[nodiscard]] std::string Abridged(std::string_view word) {
    std::size_t cut = std::min(word.size(), kAbridgedBytes);
    while (cut > 0 && cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return std::string(word.substr(0, cut)) + "\u2026";
}

[[nodiscard]] std::vector<std::string> Letters(std::string_view cp932) {
    std::vector<std::string> letters;
    for (std::size_t pos = 0; pos < cp932.size();) {
        const std::size_t size = pikoran::game::LetterSizeAt(cp932, pos);
        letters.emplace_back(cp932.substr(pos, size));
        pos += size;
    }
    return letters;
}

[[nodiscard]] std::string KeyOf(std::vector<std::string> letters) {
    std::sort(letters.begin(), letters.end());
    std::string key;
    for (const std::string& l : letters) key += l;
    return key;
}

// Converts many words at once: one conversion for all of them, and only where that
// fails, halves of them, down to the single words that have no code page 932 form.
void ConvertAll(std::vector<Word*>& words, std::size_t begin, std::size_t end, std::vector<bool>& failed) {
    if (begin == end) return;
    std::string joined;
    for (std::size_t i = begin; i < end; ++i) {
        joined += words[i]->utf8;
        joined += '\n';
    }
    const std::optional<std::string> cp932 = pikoran::game::Utf8ToCp932(joined);
    if (cp932) {
        // "\n" is one byte in code page 932 and never the second byte of a letter.
        std::size_t pos = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t nl = cp932->find('\n', pos);
            words[i]->cp932 = cp932->substr(pos, nl - pos);
            pos = nl + 1;
        }
        return;
    }
    if (end - begin == 1) {
        failed[begin] = true;
        return;
    }
    const std::size_t mid = begin + (end - begin) / 2;
    ConvertAll(words, begin, mid, failed);
    ConvertAll(words, mid, end, failed);
}

[[nodiscard]] bool IsExcluded(std::string_view utf8, const Exclusions& exclusions) {
    if (std::find(exclusions.words.begin(), exclusions.words.end(), utf8) != exclusions.words.end()) return true;
    return std::any_of(exclusions.prefixes.begin(), exclusions.prefixes.end(),
                       [&](const std::string& p) { return utf8.starts_with(p); });
}

// Commonness of each word as a step from 0 (the commonest) to 4. A column of five or
// fewer different numbers (classes such as the size of the smallest list that has
// the word) gives each number a step of its own, spread evenly; otherwise the words
// are cut into fifths by how many are commoner. Words without a number come last.
[[nodiscard]] std::vector<int> CommonSteps(const std::vector<double>& commonness) {
    std::vector<double> sorted = commonness;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    std::vector<double> distinct = sorted;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<int> steps;
    steps.reserve(commonness.size());
    for (const double c : commonness) {
        if (distinct.size() <= kLevels) {
            const auto i = std::find(distinct.begin(), distinct.end(), c) - distinct.begin();
            const double span = static_cast<double>(distinct.size() - 1);
            steps.push_back(span == 0 ? 0 : static_cast<int>(std::lround(4.0 * static_cast<double>(i) / span)));
        } else {
            const auto commoner = std::lower_bound(sorted.begin(), sorted.end(), c, std::greater<>()) - sorted.begin();
            steps.push_back(std::min(4, static_cast<int>(kLevels * commoner / static_cast<std::ptrdiff_t>(sorted.size()))));
        }
    }
    return steps;
}

}  // namespace

Exclusions ParseExclusions(std::string_view utf8) {
    Exclusions out;
    if (utf8.starts_with(pikoran::game::kUtf8Bom)) utf8.remove_prefix(pikoran::game::kUtf8Bom.size());
    while (!utf8.empty()) {
        const std::size_t nl = utf8.find('\n');
        std::string_view line = utf8.substr(0, nl);
        utf8.remove_prefix(nl == std::string_view::npos ? utf8.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = Trimmed(line);
        if (line.empty() || line.starts_with('#')) continue;
        if (line.ends_with('*')) {
            line.remove_suffix(1);
            if (!line.empty()) out.prefixes.emplace_back(line);
        } else {
            out.words.emplace_back(line);
        }
    }
    return out;
}

int LevelOf(int letters, std::optional<int> common) {
    const int length = letters <= 3 ? 0 : std::min(4, letters - 3);
    if (!common) return 1 + length;
    return 1 + (length + std::clamp(*common, 0, 4) + 1) / 2;
}

std::string LineText(const std::vector<std::string>& answers, int level) {
    std::string text;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i > 0) text += ',';
        text += answers[i];
    }
    text.append(static_cast<std::size_t>(level), '?');
    return text;
}

std::string_view Describe(LeftOut why) {
    switch (why) {
        case LeftOut::NotUtf8: return "not UTF-8";
        case LeftOut::NotCp932: return "a letter outside code page 932";
        case LeftOut::Separator: return "a comma, question mark or control character, which problem lines keep for themselves";
        case LeftOut::BadFrequency: return "the frequency column is not one number";
        case LeftOut::TooShort: return "too short";
        case LeftOut::TooLong: return "too long";
        case LeftOut::OneKindOfLetter: return "all its letters are the same, so it is solved as dealt";
        case LeftOut::TooManyAnagrams: return "more than three words of the same letters";
        case LeftOut::NoAnagram: return "no other word of the same letters";
        case LeftOut::Excluded: return "on the exclusion list, or made of the letters of a word on it";
    }
    return {};
}

ProblemSet MakeProblemSet(std::string_view wordList, const Exclusions& exclusions, const Options& options) {
    ProblemSet set;
    const auto leaveOut = [&set](int line, std::string_view word, LeftOut why, int letters = 0) {
        ++set.leftOut[static_cast<std::size_t>(why)];
        set.notes.push_back(Note{line, std::string(word), why, letters, {}});
    };

    // Read the lines: the word, and the number behind it if there is one.
    if (wordList.starts_with(pikoran::game::kUtf8Bom)) wordList.remove_prefix(pikoran::game::kUtf8Bom.size());
    std::vector<Word> words;
    int lineNo = 0;
    while (!wordList.empty()) {
        const std::size_t nl = wordList.find('\n');
        std::string_view line = wordList.substr(0, nl);
        wordList.remove_prefix(nl == std::string_view::npos ? wordList.size() : nl + 1);
        ++lineNo;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = Trimmed(line);
        if (line.empty() || line.starts_with('#')) continue;
        ++set.words;

        const std::size_t gap = line.find_first_of(kBlanks);
        const std::string_view word = line.substr(0, gap);
        std::optional<double> frequency;
        if (gap != std::string_view::npos) {
            const std::string_view rest = Trimmed(line.substr(gap));
            double value = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
            if (ec != std::errc() || end != rest.data() + rest.size() || !std::isfinite(value)) {
                leaveOut(lineNo, word, LeftOut::BadFrequency);
                continue;
            }
            frequency = value;
        }
        // No board holds a word of more bytes than this: a letter is at most four in
        // UTF-8. Such a word is counted and noted by its start, never copied whole, so
        // a list of one enormous line costs no more than the list itself.
        if (word.size() > kMaxLetterBytes * static_cast<std::size_t>(options.maxLetters)) {
            ++set.leftOut[static_cast<std::size_t>(LeftOut::TooLong)];
            set.notes.push_back(Note{lineNo, Abridged(word), LeftOut::TooLong, CharacterCount(word), {}});
            continue;
        }
        if (!pikoran::game::IsUtf8(word)) {
            leaveOut(lineNo, word, LeftOut::NotUtf8);
            continue;
        }
        if (std::any_of(word.begin(), word.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return c == ',' || c == '?' || b < 0x20 || b == 0x7F;
            })) {
            leaveOut(lineNo, word, LeftOut::Separator);
            continue;
        }
        Word w;
        w.line = lineNo;
        w.utf8 = std::string(word);
        w.frequency = frequency;
        w.excluded = IsExcluded(word, exclusions);
        words.push_back(std::move(w));
    }

    std::vector<Word*> pending;
    pending.reserve(words.size());
    for (Word& w : words) pending.push_back(&w);
    std::vector<bool> failed(pending.size(), false);
    ConvertAll(pending, 0, pending.size(), failed);

    // Words that can be dealt, each once; and the letters no question may be made of.
    std::vector<Word*> kept;
    std::unordered_map<std::string, Word*> byText;
    std::unordered_set<std::string> bannedKeys;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Word& w = *pending[i];
        if (failed[i]) {
            leaveOut(w.line, w.utf8, LeftOut::NotCp932);
            continue;
        }
        const std::vector<std::string> letters = Letters(w.cp932);
        const int count = static_cast<int>(letters.size());
        w.key = KeyOf(letters);
        if (w.excluded) {
            bannedKeys.insert(w.key);
            ++set.leftOut[static_cast<std::size_t>(LeftOut::Excluded)];
            continue;
        }
        if (count < options.minLetters) {
            leaveOut(w.line, w.utf8, LeftOut::TooShort, count);
            continue;
        }
        if (count > options.maxLetters) {
            leaveOut(w.line, w.utf8, LeftOut::TooLong, count);
            continue;
        }
        if (std::all_of(letters.begin(), letters.end(), [&](const std::string& l) { return l == letters[0]; })) {
            leaveOut(w.line, w.utf8, LeftOut::OneKindOfLetter);
            continue;
        }
        const auto [it, fresh] = byText.try_emplace(w.cp932, &w);
        if (!fresh) {
            // A word listed twice counts once, as common as its commonest listing.
            Word& first = *it->second;
            if (w.frequency && (!first.frequency || (options.smallerIsCommoner ? *w.frequency < *first.frequency
                                                                               : *w.frequency > *first.frequency)))
                first.frequency = w.frequency;
            continue;
        }
        kept.push_back(&w);
    }
    // Entries of the list that the word list lacks still keep their letters out of the game.
    for (const std::string& entry : exclusions.words) {
        if (const std::optional<std::string> cp932 = pikoran::game::Utf8ToCp932(entry)) bannedKeys.insert(KeyOf(Letters(*cp932)));
    }

    // How common each kept word is.
    const bool withNumbers = std::any_of(kept.begin(), kept.end(), [](const Word* w) { return w->frequency.has_value(); });
    std::unordered_map<const Word*, int> step;
    std::unordered_map<const Word*, double> commonness;
    if (withNumbers) {
        std::vector<double> values;
        values.reserve(kept.size());
        for (const Word* w : kept) {
            const double c = !w->frequency ? -std::numeric_limits<double>::infinity()
                             : options.smallerIsCommoner ? -*w->frequency
                                                         : *w->frequency;
            values.push_back(c);
            commonness[w] = c;
        }
        const std::vector<int> steps = CommonSteps(values);
        for (std::size_t i = 0; i < kept.size(); ++i) step[kept[i]] = steps[i];
    }

    // Group the words by their letters, in the order of the list.
    std::vector<std::vector<Word*>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (Word* w : kept) {
        const auto [it, fresh] = groupOf.try_emplace(w->key, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(w);
    }

    for (std::vector<Word*>& group : groups) {
        const int lineOfGroup = group.front()->line;
        if (bannedKeys.contains(group.front()->key)) {
            set.leftOut[static_cast<std::size_t>(LeftOut::Excluded)] += static_cast<int>(group.size());
            continue;
        }
        if (group.size() > kMaxAnswers) {
            Note note{lineOfGroup, group.front()->utf8, LeftOut::TooManyAnagrams, 0, {}};
            for (const Word* w : group) note.group.push_back(w->utf8);
            set.notes.push_back(std::move(note));
            set.leftOut[static_cast<std::size_t>(LeftOut::TooManyAnagrams)] += static_cast<int>(group.size());
            continue;
        }
        if (options.anagramsOnly && group.size() == 1) {
            leaveOut(lineOfGroup, group.front()->utf8, LeftOut::NoAnagram);
            continue;
        }
        // The commonest word first: its letters are dealt and it is the answer shown on giving up.
        std::sort(group.begin(), group.end(), [&](const Word* a, const Word* b) {
            if (withNumbers && commonness[a] != commonness[b]) return commonness[a] > commonness[b];
            return a->cp932 < b->cp932;
        });
        Line line;
        const int letters = static_cast<int>(Letters(group.front()->cp932).size());
        if (withNumbers) line.common = step[group.front()];
        line.level = LevelOf(letters, line.common);
        for (const Word* w : group) {
            line.answers.push_back(w->cp932);
            line.utf8.push_back(w->utf8);
        }
        set.lines.push_back(std::move(line));
    }

    std::sort(set.lines.begin(), set.lines.end(), [](const Line& a, const Line& b) {
        return a.level != b.level ? a.level < b.level : a.answers.front() < b.answers.front();
    });
    std::stable_sort(set.notes.begin(), set.notes.end(), [](const Note& a, const Note& b) { return a.line < b.line; });
    return set;
}

}  // namespace pikoran::maker
