/*
 * Holds the 64 KiB remote memory image in the process and mirrors it to a file. Load fills it with
 * FF and copies in the file if one exists. Read and Write clip at kSize, and every Write is
 * followed by Save. Save writes a temporary file and renames it over the target. With an empty
 * path, every call works on memory alone.
 */
#include "RemoteMemory.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace ir::sim {

bool RemoteMemory::Load(const std::string& path, std::string& error) {
    path_ = path;
    // Every Load resets the whole image, so nothing from an earlier Load survives.
    bytes_.assign(kSize, 0xFF);
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing file is created at once from the all-FF image; only a failure to create it is
        // an error.
        if (Save()) return true;
        error = "cannot create " + path;
        return false;
    }
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < file.size() && i < kSize; ++i)
        bytes_[i] = file[i];
    return true;
}

Bytes RemoteMemory::Read(std::uint32_t address, std::size_t count) const {
    Bytes out(count, 0xFF);
    // For example, Read(0xFFFE, 4) returns the two stored bytes followed by FF FF.
    for (std::size_t i = 0; i < count && address + i < kSize; ++i)
        out[i] = bytes_[address + i];
    return out;
}

bool RemoteMemory::Write(std::uint32_t address, const Bytes& data) {
    for (std::size_t i = 0; i < data.size() && address + i < kSize; ++i)
        bytes_[address + i] = data[i];
    // The image is changed even when Save fails; the return value reports only the file.
    return Save();
}

bool RemoteMemory::SetModelId(std::uint16_t modelId, bool atAddress8) {
    const auto low = static_cast<std::uint8_t>(modelId & 0xFF);
    const auto high = static_cast<std::uint8_t>(modelId >> 8);
    if (atAddress8) return Write(8, Bytes{high, low});
    // For example, id 0x1234 is stored as 34 12 CB ED at address 12, or as 12 34 at address 8.
    return Write(12, Bytes{low, high, static_cast<std::uint8_t>(~low), static_cast<std::uint8_t>(~high)});
}

bool RemoteMemory::Save() {
    if (path_.empty()) return true;
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        // The inner scope closes the stream before the rename. A failed flush returns early and
        // leaves the target file untouched.
        if (!out.flush()) return false;
    }
    // The rename replaces the target in one step, so a reader sees either the old image or the new
    // one.
    return std::rename(temp.c_str(), path_.c_str()) == 0;
}

} // namespace ir::sim
