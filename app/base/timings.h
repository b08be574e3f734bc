#pragma once
// Every duration the app waits for, in one place: the product's values by
// default, a few milliseconds in tests.
#include <array>
#include <chrono>

namespace app {

struct Timings {
  using ms = std::chrono::milliseconds;
  ms ready{90'000};          // a local backend's "ready" after its start
  ms shutdown{5'000};        // the answer to "shutdown" when closing
  ms exit{10'000};           // the process's end after its input closed, then a kill
  ms localCall{60'000};      // local convert, coveringRadius and reverse
  ms remoteCall{60'000};     // every remote request but the submission
  ms remoteSubmit{600'000};  // the remote submission of a problem
  ms poll{400};              // pause between two remote status requests
  ms cancel{60'000};         // the backend's answer to a cancel request
  ms radiusQuiet{600};       // quiet time before the covering radius is asked
  ms route{60'000};          // one road geometry
  std::array<ms, 3> routeRetry{ms{2'000}, ms{10'000}, ms{30'000}};  // pauses after 1, 2, 3 failures
  ms lookUp{15'000};                                                // place and postcode look-ups
  ms note{4'000};                                                   // a note's time on screen
  ms busyMinimum{600};                                              // the busy dialog's least time on screen
};

}  // namespace app
