#pragma once
// Request bodies that are gzip files, as PCs send their background uploads. A gzip file may hold
// several members one after another; all of them are read, so no part is silently dropped, and
// anything after the last member that is not another member refuses the body.

#include <cstddef>
#include <string>
#include <string_view>

namespace ir::server {

enum class GzipBodyError { None, NotGzip, Truncated, TooLarge };

struct InflatedBody {
    std::string bytes;
    GzipBodyError error = GzipBodyError::None;
    bool ok() const { return error == GzipBodyError::None; }
};

// Every member's bytes, in order. TooLarge as soon as the output would pass maxOutput bytes, so
// a small body that unpacks to gigabytes stops at the cap.
InflatedBody InflateGzipBody(std::string_view body, std::size_t maxOutput);

} // namespace ir::server
