#pragma once
// SHA-256 digests of texts (OpenSSL EVP).
#include <string>
#include <string_view>

namespace base {

// The SHA-256 of text as 64 lower-case hexadecimal digits; std::runtime_error
// when the digest cannot be computed.
std::string sha256Hex(std::string_view text);

}  // namespace base
