#pragma once
// The installation set-up of the program's entry: sets CARV_CONF_DIR and
// CARV_LOG_DIR when they are unset (an empty value counts as unset). Runs on the
// main thread before any other thread exists, because it changes the process
// environment that every later child inherits. Creates no folder.
#include <filesystem>

namespace carvantaCore::distEnv {

// programFile: the program's path. The installation root is its folder's parent
// (R for R/bin/carvantaStdio); CARV_CONF_DIR becomes R/confs when that folder
// exists; CARV_LOG_DIR becomes <LOCALAPPDATA or the home folder>/Carvanta/logs.
void setup(const std::filesystem::path& programFile);

}  // namespace carvantaCore::distEnv
