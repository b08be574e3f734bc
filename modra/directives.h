#pragma once
// Directives in model-file comments, for what MathProg cannot say:
//   #@sense-param P v=minimize w=maximize   the objective sense chosen by a data parameter
//   #@relax-when P=v                         all columns continuous when P has the value v
//   #@display NAME... [nonzero]              the variables and constraints the solution lists
//   #@arc-sets A OUT IN                      per-node sets of the pairs of A: OUT[i] = {j: (i,j) in A},
//                                            IN[j] = {i: (i,j) in A}, added to the data (the model
//                                            declares them with "default {}"), so that sums over the
//                                            arcs of a node stay linear in the arcs; of a set of
//                                            triples (k,i,j): OUT[i] = {(k,j)}, IN[j] = {(k,i)}
//   #@primal-simplex                         a linear program (or a relaxed one) is solved by the
//                                            primal simplex method instead of the solver's default; for
//                                            models whose all-zero start is feasible, such as max flow
//   #@integer-when P=v NAME...               the variables NAME... are integer when P has the value v
//                                            (binary where their bounds lie within 0 and 1), so that a
//                                            model needs no binary copy of a variable that is integer
//                                            only for some data; a relaxation keeps them continuous
//   #@cuts-off NAME... [when P=v]            cbc's cut generators NAME... (gomory, twoMir, zeroHalf, ...: cbc's
//                                            names without "Cuts") stay off in every search, or only when P
//                                            has the value v; for models whose search goes better without them
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modra/dataText.h"
#include "modra/message.h"
#include "modra/problem.h"

namespace modra {

struct SenseParam {
  std::string param;
  std::vector<std::pair<std::string, bool>> choices;  // value -> maximize?
  std::string location;
};

struct RelaxWhen {
  std::string param;
  std::string value;
  std::string location;
};

struct ArcSets {
  std::string arcs;  // a set of pairs or triples in the data
  std::string out;   // the set array of heads by tail
  std::string in;    // the set array of tails by head
  std::string location;
};

struct IntegerWhen {
  std::string param;
  std::string value;
  std::vector<std::string> names;
  std::string location;
};

struct CutsOff {
  std::vector<std::string> names;                           // cbc's names of the generators, without "Cuts"
  std::optional<std::pair<std::string, std::string>> when;  // parameter and value
  std::string location;
};

struct Directives {
  std::optional<SenseParam> senseParam;
  std::optional<RelaxWhen> relaxWhen;
  // Names to list in the solution, each with its "nonzero" mark; empty: list everything.
  std::map<std::string, bool> display;
  std::vector<ArcSets> arcSets;
  bool primalSimplex = false;
  std::vector<IntegerWhen> integerWhen;
  std::optional<CutsOff> cutsOff;
};

// Reads the directives of a model text; fileName names it in messages. Faulty
// directives become error messages, unknown ones warnings.
Directives readDirectives(std::string_view modelText, const std::string& fileName, std::vector<Message>& messages);

// What the directives decide for the given data.
struct DirectiveChoice {
  std::optional<bool> maximize;  // set when the sense parameter chose a sense
  bool relax = false;
  std::set<std::string> integer;  // variables made integer by the data
  std::vector<std::string> cutsOff;  // cbc's cut generators left off, by their names without "Cuts"
};

// Makes the columns of the chosen variables integer: binary where their bounds
// lie within 0 and 1, else general integers.
void makeInteger(const std::set<std::string>& names, Problem& problem);

DirectiveChoice applyDirectives(const Directives& directives, const std::map<std::string, DataValue>& scalars,
                                std::vector<Message>& messages);

}  // namespace modra
