/*
 * Throws converter failures and gives exceptions the type names used in reports. errorTypeName
 * tests the dynamic type of an exception and leaves the kinds of a ConvertError to kindName.
 */
#include "carvantaCore/convert/convertErrors.h"

#include <filesystem>
#include <new>

namespace carvantaCore::convertX {

const char* kindName(ConvertError::Kind kind) {
  switch (kind) {
    case ConvertError::Kind::Lookup: return "LookupError";
    case ConvertError::Kind::Value: return "ValueError";
    case ConvertError::Kind::Structure: return "StructureError";
    case ConvertError::Kind::Validation: return "ValidationError";
    case ConvertError::Kind::File: return "FileError";
  }
  // Reached only by a value outside the enumerators, as every listed kind returns above.
  return "Error";
}

std::string errorTypeName(const std::exception& e) {
  if (const auto* c = dynamic_cast<const ConvertError*>(&e)) return kindName(c->kind());
  if (dynamic_cast<const std::filesystem::filesystem_error*>(&e)) return "FileError";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "MemoryError";
  if (dynamic_cast<const SkipFile*>(&e)) return "SkipFile";
  return "Error";
}

void fail(ConvertError::Kind kind, const std::string& message) { throw ConvertError(kind, message); }

}  // namespace carvantaCore::convertX
