#pragma once
// Versions reported by `ready` and `version`.

namespace carvantaCore {

inline constexpr const char* CORE_VERSION = "1.0.6";
inline constexpr int PROTOCOL_VERSION = 1;

}  // namespace carvantaCore
