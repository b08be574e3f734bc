#pragma once
// Child-process helpers shared by every owner of a child: existence test,
// discovery of descendants, and the kill of a whole process tree.
#include <sys/types.h>

#include <chrono>
#include <string_view>
#include <vector>

namespace base {

// True while a process with this id exists (also when it belongs to another user).
// A zombie (ended, not yet collected by its parent) does not count.
bool processExists(pid_t pid);

// True for a zombie: a process that has ended and waits for its parent to
// collect its status.
bool isZombie(pid_t pid);

// Every descendant of pid (children, grandchildren, ...), read from
// /proc/<pid>/task/*/children, parents before their children.
std::vector<pid_t> descendantsOf(pid_t pid);

// Ends pid and all its descendants: the descendants are collected first, then
// the process group of pid (when pid leads one) and every collected process get
// SIGTERM; whatever is still alive after `grace` gets SIGKILL. Does not reap
// pid: its owner still waits for it.
void killProcessTree(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(500));

// The processes other than this one whose environment, as they were started with
// it, holds `entry` ("NAME=value") - also those whose parent has ended, which
// descendantsOf no longer finds. Processes whose environment cannot be read are
// left out.
std::vector<pid_t> processesWithEnvironmentEntry(std::string_view entry);

}  // namespace base
