#pragma once
// Temporary folders of solver processes whose host has gone.
//
// Each solver process works in <system temp>/carvanta_<host pid>_<random>, made by
// its slot and removed when the slot kills it. A host that crashed leaves its
// folders behind; the next host removes those whose host process no longer exists.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace carvantaCore {

// First part of the name of every solver process's temporary folder.
inline constexpr std::string_view TMP_PREFIX = "carvanta_";

// True when a process with this id exists.
bool isProcessAlive(pid_t pid);

// Removes the folders carvanta_<pid>_<anything> in `tmpRoot` whose <pid> is neither
// this process nor a running one. Only real folders (not symbolic links) owned by
// this user are touched; errors of a removal are ignored (what is left is tried
// again at the next start). Throws std::filesystem::filesystem_error when `tmpRoot`
// cannot be listed.
void removeOrphanedTmpDirs(const std::filesystem::path& tmpRoot = std::filesystem::temp_directory_path());

}  // namespace carvantaCore
