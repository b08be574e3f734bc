#pragma once
// Named codes of the modelling-language client: run and solver status, the
// codes of a remote server, a remote problem and a grid scheduler, the kinds
// of server and the run modes, and the text of each code.
#include <map>
#include <string>

namespace pyModra {

inline constexpr int COMPATIBILITY = 3;
inline constexpr int MODRA_UNKNOWN = 0;
inline constexpr int MODRA_OK = 1;
inline constexpr int MODRA_WARNINGS = 2;
inline constexpr int MODRA_FAILED = 3;
inline constexpr int SOLVER_OK = 4;
inline constexpr int SOLVER_FAILED = 5;
inline constexpr int MODRASERVER_OK = 6;
inline constexpr int MODRASERVER_ERROR = 7;
inline constexpr int MODRASERVER_BUSY = 8;
inline constexpr int MODRASERVER_CLEANED = 9;
inline constexpr int MODRASERVER_WARNING = 10;
inline constexpr int PROBLEM_RUNNING = 11;
inline constexpr int PROBLEM_FINISHED = 12;
inline constexpr int PROBLEM_CANCELED = 13;
inline constexpr int PROBLEM_NOTRUNNING = 14;
inline constexpr int MODRAGRID_SCHEDULER_UNKNOWN = 15;
inline constexpr int MODRAGRID_SCHEDULER_OK = 16;
inline constexpr int MODRAGRID_SCHEDULER_ERROR = 17;
inline constexpr int MODRAGRID_SCHEDULER_BUSY = 18;
inline constexpr int MODRAGRID_SCHEDULER_SOLVER_NOT_AVAILABLE = 19;
inline constexpr int MODRAGRID_SCHEDULER_WARNING = 20;
inline constexpr int MODRAGRID_SCHEDULER_PROBLEM_DELETED = 21;
inline constexpr int MODRA_GRID = 22;
inline constexpr int STANDALONE_SERVER = 23;
inline constexpr int SERVER_UNKNOWN = 24;
inline constexpr int MODRA_LOCAL = 25;
inline constexpr int MODRA_REMOTE_SOLVE = 26;
inline constexpr int MODRA_REMOTE_SEND = 27;
inline constexpr int MODRA_REMOTE_KNOCK = 28;
// 29 is no code.
inline constexpr int MODRA_REMOTE_RETRIEVE = 30;
inline constexpr int MODRA_REMOTE_CANCEL = 31;
inline constexpr int PYMODRA = 32;

// The text of every code from MODRA_UNKNOWN to MODRA_REMOTE_CANCEL (29 and
// PYMODRA have none; .at() of a missing code throws std::out_of_range).
extern const std::map<int, std::string> MODRA_STATUS_TXT;

}  // namespace pyModra
