#pragma once
// GNU MathProg translation by GLPK: model, data, generation and the problem, with
// GLPK's terminal output turned into "file:line" messages and progress lines.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modra/message.h"
#include "modra/problem.h"

namespace modra {

struct TranslationInput {
  std::string modelPath;
  std::optional<std::string> dataPath;  // MathProg data file, when there is data
  std::string dataName;                 // the name of the data in messages
};

struct Translation {
  std::optional<Problem> problem;  // none after an error
  std::vector<Message> messages;
};

// What ends the program when GLPK meets a fault of its own (no memory left, a
// broken state): GLPK cannot go on after one, so this must not return. It gets
// GLPK's reason.
using TranslatorFault = std::function<void(const std::string& reason)>;

// progress gets every line GLPK prints. Not thread-safe with other GLPK users.
// Without onFault a fault of GLPK aborts the program.
Translation translateModel(const TranslationInput& input, const std::function<void(std::string_view)>& progress,
                           const TranslatorFault& onFault = {});

// GLPK's element name without the quotes of its text indices: x[1,'a b'] -> x[1,a b].
std::string bareName(std::string_view glpkName);

}  // namespace modra

namespace modra {

// The version of the translator library, for the messages file.
std::string translatorVersion();

}  // namespace modra
