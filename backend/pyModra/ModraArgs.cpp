#include "pyModra/ModraArgs.h"

#include "pyModra/ModraException.h"

namespace pyModra {

ModraArgs::ModraArgs(std::optional<std::string> optFile) : optFile_(std::move(optFile)) {}

void ModraArgs::setRunMode(int mode) {
  switch (mode) {
    case MODRA_LOCAL:
    case MODRA_REMOTE_SOLVE:
    case MODRA_REMOTE_SEND:
    case MODRA_REMOTE_KNOCK:
    case MODRA_REMOTE_RETRIEVE:
    case MODRA_REMOTE_CANCEL:
    case PYMODRA:
      runMode_ = mode;
      return;
    default:
      throw ModraException("Wrong running mode ");
  }
}

}  // namespace pyModra
