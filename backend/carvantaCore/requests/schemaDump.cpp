// carvantaSchemaDump: the JSON Schema of the requests and answers on standard
// output (the content of carvanta.schema.json).
//
//   carvantaSchemaDump                the schema document
//   carvantaSchemaDump --scenario     the standalone schema of the scenario format
//                                     (the content of scenario.schema.json)
//   carvantaSchemaDump --check FILE   validates every case {"record": name, "input": value}
//                                     of the JSON list in FILE with the named record type
//                                     ("ProblemItem": the problem union) and writes the list
//                                     of outcomes [{"valid": true|false, "errors": [...]}, ...]
#include <exception>
#include <iostream>
#include <string>

#include "base/json.h"
#include "base/paths.h"
#include "base/record.h"
#include "carvantaCore/requests/items.h"
#include "carvantaCore/requests/schema.h"

namespace {

base::Json check(const base::Json& cases) {
  base::Json out = base::Json::array();
  for (const base::Json& c : cases) {
    const std::string name = c.at("record").get<std::string>();
    base::Validated v;
    if (name == carvantaCore::ProblemItem().name()) {
      v = carvantaCore::ProblemItem().validate(c.at("input"));
    } else if (const base::RecordType* type = carvantaCore::describedType(name)) {
      v = type->validate(c.at("input"));
    } else {
      throw std::runtime_error("no record type " + name);
    }
    out.push_back({{"valid", v.ok()}, {"errors", v.errors}});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 1) {
      std::cout << base::writeProtocol(carvantaCore::schema()) << '\n';
    } else if (argc == 2 && std::string(argv[1]) == "--scenario") {
      std::cout << base::writeProtocol(carvantaCore::scenarioSchema()) << '\n';
    } else if (argc == 3 && std::string(argv[1]) == "--check") {
      std::cout << base::writeProtocol(check(base::parseJson(base::readFile(argv[2])))) << '\n';
    } else {
      std::cerr << "usage: carvantaSchemaDump [--scenario | --check CASES.json]\n";
      return 2;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "carvantaSchemaDump: " << e.what() << '\n';
    return 1;
  }
}
