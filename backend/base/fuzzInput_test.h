#pragma once
// How the fuzz targets of outside answers read their input: a list of chunks
// split at the byte 0x1e, and a chunk as one HTTP answer "<status> <body>"
// (status 200 when the chunk has no three leading digits).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base::testing {

inline std::vector<std::string> fuzzChunks(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\x1e')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

struct FuzzAnswer {
  int status = 200;
  std::string body;
};

inline FuzzAnswer fuzzAnswer(std::string_view chunk) {
  FuzzAnswer a;
  std::size_t digits = 0;
  while (digits < chunk.size() && digits < 3 && chunk[digits] >= '0' && chunk[digits] <= '9') ++digits;
  if (digits == 3) {
    a.status = (chunk[0] - '0') * 100 + (chunk[1] - '0') * 10 + (chunk[2] - '0');
    chunk.remove_prefix(chunk.size() > 3 && chunk[3] == ' ' ? 4 : 3);
  }
  a.body = std::string(chunk);
  return a;
}

}  // namespace base::testing
