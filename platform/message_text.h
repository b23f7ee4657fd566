// Text from outside (file names, lines of files) made fit to quote in a message.
#pragma once

#include <QString>

namespace pikoran::platform {

// Control and format characters (NUL, ESC, line breaks, bidirectional overrides
// and the like) written out as "\xNN" or "\uNNNN", so the whole text shows and
// none of it can cut, break or reorder the message around it.
[[nodiscard]] QString VisibleText(const QString& text);

// At most `maxChars` characters of `text`, with "…" when more followed, shown as
// VisibleText shows them: what a message quotes from inside a file stays a few
// dozen characters whatever the file holds.
inline constexpr int kMaxQuotedChars = 40;
[[nodiscard]] QString ShortQuote(const QString& text, int maxChars = kMaxQuotedChars);

// A byte count for a message: "64 KB", "32 MB".
[[nodiscard]] QString SizeText(std::size_t bytes);

}  // namespace pikoran::platform
