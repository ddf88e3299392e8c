/*
 * Reads identifying texts from sysfs and the machine-id files beneath a given root, so the same
 * code can be pointed at another tree. ReadDiskSerial lists the block devices, drops virtual and
 * removable kinds by name prefix, sorts the rest and asks each in turn through serialOfDisk, which
 * tries the text serial attribute before parsing VPD page 80h. All reads go through one
 * size-capped reader and every answer is trimmed.
 */
#include "web/DiskSerial.h"

#include "base/FileIo.h"
#include "base/TextTrim.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace ir::web {

namespace {

// sysfs attributes are small; anything longer is not a serial number.
constexpr std::size_t kMaxAttributeBytes = 4096;

// Regular files only: a FIFO in place of an attribute would hold the start-up forever.
std::string readSmallFile(const std::filesystem::path& path) {
    // A read that fails gives empty text, which callers treat as "no answer".
    const auto bytes = ir::base::readFileBytes(path, kMaxAttributeBytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Block devices that are not disks of this PC.
bool isSkippedDevice(std::string_view name) {
    // Matched as prefixes: "loop0", "zram1" and "sr0" are skipped, while "sda" and "nvme0n1" are
    // kept.
    constexpr std::array<std::string_view, 6> kPrefixes = {"loop", "ram", "zram", "sr", "fd", "nbd"};
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                       [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; });
}

std::string serialOfDisk(const std::filesystem::path& disk) {
    // A serial attribute holding only blanks or NULs counts as absent and falls through to the VPD
    // page.
    if (std::string serial =
            std::string(base::Trim(readSmallFile(disk / "device" / "serial"), base::kCWhiteSpaceAndNul));
        !serial.empty())
        return serial;
    const std::string page = readSmallFile(disk / "device" / "vpd_pg80");
    return SerialFromVpdPage80(std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
}

} // namespace

std::string SerialFromVpdPage80(std::span<const std::uint8_t> page) {
    // Needs the 4-byte header and page code 0x80 at byte 1; byte 0 is not checked.
    if (page.size() < 4 || page[1] != 0x80) return {};
    // Big-endian: bytes 2-3 of 0x00,0x14 mean 20 serial bytes, so the page must be at least 24
    // bytes long.
    const std::size_t length = (std::size_t{page[2]} << 8) | page[3];
    // Any bytes past the stated length are ignored.
    if (length > page.size() - 4) return {};
    return std::string(base::Trim(std::string_view(reinterpret_cast<const char*>(page.data() + 4), length),
                                  base::kCWhiteSpaceAndNul));
}

std::string ReadDiskSerial(const std::filesystem::path& root) {
    std::vector<std::string> names;
    // With the error_code form, a missing sys/block simply gives no names, and an error partway
    // through keeps the names listed so far.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root / "sys" / "block", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isSkippedDevice(name)) names.push_back(name);
    }
    // Sorting makes the choice independent of directory order, so the same disk answers on every
    // run, e.g. "nvme0n1" before "sda".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (std::string serial = serialOfDisk(root / "sys" / "block" / name); !serial.empty()) return serial;
    return {};
}

std::string ReadMachineId(const std::filesystem::path& root) {
    // /etc/machine-id wins; the D-Bus copy is read only when it is empty or unreadable.
    if (std::string id =
            std::string(base::Trim(readSmallFile(root / "etc" / "machine-id"), base::kCWhiteSpaceAndNul));
        !id.empty())
        return id;
    return std::string(
        base::Trim(readSmallFile(root / "var" / "lib" / "dbus" / "machine-id"), base::kCWhiteSpaceAndNul));
}

} // namespace ir::web
