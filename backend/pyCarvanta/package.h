#pragma once
// The model package: its start-up step and every public name of its modules.
// Callers include this header (or a single module's header) and use the names
// in namespace pyCarvanta.
#include <filesystem>

#include "pyCarvanta/Tpp.h"
#include "pyCarvanta/cpp.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/loads.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/tsp.h"
#include "pyCarvanta/vrp.h"

namespace pyCarvanta {

// The default place of the modelling-language program: <programFolder>/modra,
// made absolute.
std::filesystem::path modraHomeFor(const std::filesystem::path& programFolder);

// Sets MODRAHOME to modraHome when the variable is unset or empty and
// modraHome/bin is a folder; a non-empty value is left as it is, whatever it
// names. Returns true when it set the variable.
bool applyModraHomeDefault(const std::filesystem::path& modraHome);

// The folder of the model files (*.modra): "models" beside the running program,
// where the build puts them.
std::filesystem::path modelFolder();

// Start-up of the package, once per process before any thread is started:
// computes the default from the running program's folder and applies it.
// Returns that default.
std::filesystem::path initPackage();

}  // namespace pyCarvanta
