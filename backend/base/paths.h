#pragma once
// Files that must not be readable or replaceable by other users.
#include <filesystem>
#include <string>
#include <string_view>

namespace base {

// The per-user private folder: $XDG_RUNTIME_DIR/carvanta when that is set and
// ours, else $TMPDIR (or /tmp)/carvanta-<uid>. Created with mode 0700; its owner
// and mode are checked and a folder that is not ours (or a symbolic link) is an
// error that names the folder and the reason. $CARV_PRIVATE_DIR, when set, is
// the folder itself (checked the same way): a host sets it for its solver
// processes. Never cached, so tests can point the variables elsewhere.
inline constexpr const char* PRIVATE_DIR_VAR = "CARV_PRIVATE_DIR";
std::filesystem::path privateDir();

// Writes text to path with mode 0600 through a temporary name in the same folder
// and a rename, so readers see the old or the new file, never a half-written one,
// and a failed write leaves an existing file as it was. Files meant for the user
// (scenario files) pass mode 0666, which the process's umask then narrows.
void writeFileAtomic(const std::filesystem::path& path, std::string_view text, unsigned mode = 0600);

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A new folder <system temp>/<prefix>XXXXXX made with mkdtemp (mode 0700).
std::filesystem::path makeTempDir(const std::string& prefix);

}  // namespace base
