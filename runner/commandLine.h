#pragma once
// The program's arguments as the app receives them.
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// The longest argument, in UTF-16 code units, that reaches the app whole.
constexpr std::size_t kMaxArgumentUnits = 32767;

// An argument as UTF-8: the text itself when it is valid UTF-8, cut after
// kMaxArgumentUnits UTF-16 code units; "" for a text that is not valid UTF-8 or
// whose cut would split a character in two UTF-16 units.
std::string argumentText(std::string_view bytes);

// The arguments after the program name, in order, each through argumentText.
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);

}  // namespace runner
