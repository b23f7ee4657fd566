// Problem files as the game takes them.
#include "problem_file.h"

#include "text_lines.h"

namespace pikoran {

std::vector<std::string> ProblemFileLines(std::string_view bytes) { return SplitLines(bytes).lines; }

}  // namespace pikoran
