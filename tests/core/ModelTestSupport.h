/*
 * Builds byte buffers from hex text and lays them into a zero-filled vector at given offsets, then
 * gives each test its own temporary program folder holding a data/ subfolder. Hex does the
 * parsing, Apply writes a list of Patch values at base + offset, and Filled is the one-call form
 * over a fresh buffer of a given size. TempAppFolder creates the folder with mkdtemp on
 * construction and deletes the whole tree on destruction. Its put, putText and get read and write
 * files by name inside data/.
 */
#pragma once
// Hand-made byte fixtures (hex text placed at literal offsets) and a private temporary program
// folder for the model and key-name tests.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core::testing {

// Any character that is not a hex digit is skipped, so spaces may separate bytes. A trailing odd
// digit is dropped: "0A 1b" gives {0x0A, 0x1B}, and "ABC" gives only {0xAB}.
inline std::vector<std::uint8_t> Hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    int pending = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        if (v < 0) continue;
        if (pending < 0) {
            pending = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(pending * 16 + v));
            pending = -1;
        }
    }
    return out;
}

struct Patch {
    std::size_t offset;
    std::string_view hex;
};

// Writes each patch's bytes at base + offset, growing the buffer as needed.
inline void Apply(std::vector<std::uint8_t>& buf, std::size_t base, std::span<const Patch> patches) {
    for (const Patch& p : patches) {
        const auto bytes = Hex(p.hex);
        // A patch that reaches past the end grows the buffer, and the gap is filled with zeros.
        // For example, a 4-byte buffer with base 0, offset 3 and hex "0102" becomes 5 bytes.
        // Patches are written in list order, so where two overlap the later one wins.
        if (buf.size() < base + p.offset + bytes.size()) buf.resize(base + p.offset + bytes.size());
        std::copy(bytes.begin(), bytes.end(), buf.begin() + static_cast<std::ptrdiff_t>(base + p.offset));
    }
}

inline std::vector<std::uint8_t> Filled(std::size_t size, std::initializer_list<Patch> patches) {
    std::vector<std::uint8_t> buf(size, 0);
    Apply(buf, 0, std::span(patches.begin(), patches.size()));
    return buf;
}

inline void Append(std::vector<std::uint8_t>& buf, std::span<const std::uint8_t> bytes) {
    buf.insert(buf.end(), bytes.begin(), bytes.end());
}

// A program folder of its own with a data/ subfolder, removed afterwards.
class TempAppFolder {
  public:
    TempAppFolder() {
        // mkdtemp replaces the XXXXXX in place, so tmpl must stay a writable buffer until path_
        // copies it.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ircore-models-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
        std::filesystem::create_directories(path_ / "data");
    }
    ~TempAppFolder() {
        // The error_code overload of remove_all reports failures through the code instead of
        // throwing from the destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempAppFolder(const TempAppFolder&) = delete;
    TempAppFolder& operator=(const TempAppFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path data(std::string_view name) const { return path_ / "data" / name; }

    void put(std::string_view dataName, std::span<const std::uint8_t> bytes) const {
        // The name is resolved under data/, and the stream truncates any file already there.
        std::ofstream(data(dataName), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void putText(std::string_view dataName, std::string_view text) const {
        std::ofstream(data(dataName), std::ios::binary) << text;
    }
    std::vector<std::uint8_t> get(std::string_view dataName) const {
        std::ifstream in(data(dataName), std::ios::binary);
        // If the file cannot be opened, the iterator starts at end-of-stream and the result is an
        // empty vector.
        return {std::istreambuf_iterator<char>(in), {}};
    }

  private:
    std::filesystem::path path_;
};

} // namespace ir::core::testing
