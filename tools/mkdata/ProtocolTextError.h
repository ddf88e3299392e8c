#pragma once
// A fault in a protocol source, with the file and line it was found at.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ir::mkdata {

class ProtocolTextError : public std::runtime_error {
  public:
    ProtocolTextError(std::string file, std::int32_t line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(std::move(file)),
          line_(line) {}

    const std::string& file() const { return file_; }
    std::int32_t line() const { return line_; }

  private:
    std::string file_;
    std::int32_t line_;
};

} // namespace ir::mkdata
