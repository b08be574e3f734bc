// A program that uses the client as an application would: one session solves
// the generated knapsack and prints its outcome. The stop test stops it while
// the modelling-language program solves.
//
//   modra_e2e_client MODEL [TIME_LIMIT_SECONDS]
#include <chrono>
#include <iostream>
#include <string>

#include "pyModra/pyModra.h"
#include "tests/modra/knapsackData.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: modra_e2e_client MODEL [TIME_LIMIT_SECONDS]\n";
    return 2;
  }
  try {
    pyModra::Modra session(argv[1]);
    modraE2e::setKnapsackData(session, modraE2e::makeKnapsack());
    session.setOption("-solver highs");
    if (argc == 3) session.setOption(std::string("-opt highs time_limit=") + argv[2]);
    const auto start = std::chrono::steady_clock::now();
    session.solve();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << session.solverStatusText() << ' ' << session.solverMessage() << '\n';
    if (session.solverStatus() == pyModra::SOLVER_OK) std::cout << "objective " << session.solution()->value() << '\n';
    std::cout << "seconds " << took.count() << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
