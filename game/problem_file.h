// Problem files as the game takes them: the file's bytes cut into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pikoran {

// The lines of a loaded problem file (Memo1): CR LF, CR or LF end a line, a break
// at the very end adds no empty line, bytes are kept as they are.
[[nodiscard]] std::vector<std::string> ProblemFileLines(std::string_view bytes);

}  // namespace pikoran
