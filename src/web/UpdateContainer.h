#pragma once
// The packed form of an update file, sent when the request accepted gzip and the reply's
// headers say "gzip":
//
//   offset 0   u32 LE  length of the file
//   offset 4   u32     not read
//   offset 8   u32 LE  Adler-32 of the file
//   offset 12  ...     the file as a raw deflate stream (no zlib header)

#include <cstddef>
#include <string>
#include <string_view>

namespace ir::web {

// Update files, packed or not, larger than this are refused.
inline constexpr std::size_t kMaxUpdateFileBytes = std::size_t{256} << 20;

// The file a container holds; empty when the container is shorter than 13 bytes, announces
// more than maxBytes, does not inflate to exactly the announced length or fails its Adler-32.
// The length is checked before anything is inflated, so a hostile length costs nothing.
std::string DecodeUpdateContainer(std::string_view container, std::size_t maxBytes = kMaxUpdateFileBytes);

} // namespace ir::web
