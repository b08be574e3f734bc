#pragma once
// Finding the modelling-language program and learning whether it takes the
// data text on its standard input.
#include <chrono>
#include <string>

namespace pyModra {

// The program's file name in every installation folder.
inline constexpr const char* kModraProgramName = "modra";
inline constexpr std::chrono::duration<double> kProbeTimeout{30.0};

// $MODRAHOME/bin/modra when MODRAHOME is set and not empty, else the folder of
// this client's installation (pyModra beside the running program) with
// binLinux (binMac, binWin, bin by system). ModraException "Can't find Modra
// binary: ..." when that is no regular file. The search path is never used.
std::string modraBinary();

// Whether `modra -h` names -data-stdin in its output (standard error counts,
// the exit code does not). A program that cannot be started, fails or runs
// over the limit gives false. The answer is kept per path for the life of the
// process.
bool supportsDataStdin(const std::string& modraBin, std::chrono::duration<double> limit = kProbeTimeout);

}  // namespace pyModra
