#pragma once
// A fault in a data source (model, text, key-name or colour source), with the file and line it
// was found at, so the build stops with a message that points at the line to mend.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ir::mkdata {

class DataSourceError : public std::runtime_error {
  public:
    DataSourceError(const std::string& file, std::int32_t line, const std::string& message)
        : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + message
                                      : file + ": " + message) {}
};

} // namespace ir::mkdata
