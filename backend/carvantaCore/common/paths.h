#pragma once
// The places of the configuration and of the logs. Every function reads the
// environment afresh on each call; the program's entry has set CARV_CONF_DIR and
// CARV_LOG_DIR before (see distEnv.h), so the fall-backs apply only without it.
#include <filesystem>
#include <string_view>

namespace carvantaCore::paths {

// The program file of this process (found once).
const std::filesystem::path& programFile();

// PROJECT_DIR: the folder that holds the program file.
const std::filesystem::path& projectDir();

// CARV_CONF_DIR when set and not empty, else projectDir()/confs.
std::filesystem::path confDir();
std::filesystem::path confFile(std::string_view name);

// confFile("carvanta.local.yml") when that is a regular file, else confFile("carvanta.yml").
std::filesystem::path osmConfigFile();

// CARV_LOG_DIR when set and not empty, else projectDir()/logs.
std::filesystem::path logDir();

// logDir()/name, after creating logDir() with its missing parents (throws when that fails).
std::filesystem::path logFile(std::string_view name);

}  // namespace carvantaCore::paths
