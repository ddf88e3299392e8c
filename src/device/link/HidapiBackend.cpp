/*
 * Wraps hidapi. The backend initialises the library once and, under one mutex, lists every HID
 * interface and opens one by path, with the path also serving as the instance. Each opened device
 * gets its report lengths from the hidraw node's report descriptor in sysfs, parsed by
 * ReportLengthsFromDescriptor. Lengths fall back to 65 bytes when the node is not hidraw, the file
 * cannot be read or no usable length comes out. The device object owns the hidapi handle and
 * closes it when destroyed.
 */
#include "device/link/HidapiBackend.h"

#include "device/link/HidReportDescriptor.h"

#include <fstream>
#include <hidapi.h>
#include <type_traits>

namespace ir::device {

namespace {

// Encodes each code point as UTF-8, so U+00E9 becomes C3 A9. Surrogates and values above U+10FFFF
// become U+FFFD. The cast through the unsigned type keeps a negative wchar_t from sign-extending.
std::string Utf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) {
        auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*text));
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// /dev/hidrawN -> /sys/class/hidraw/hidrawN/device/report_descriptor
HidReportLengths LengthsOf(const std::string& devicePath) {
    HidReportLengths fallback{HidapiBackend::kFallbackReportLength, HidapiBackend::kFallbackReportLength};
    const auto slash = devicePath.rfind('/');
    const std::string node = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    // Only a node whose name starts with hidraw has a descriptor at this sysfs place; any other
    // path keeps the fallback.
    if (node.rfind("hidraw", 0) != 0) return fallback;
    std::ifstream in("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    if (!in) return fallback;
    // A report descriptor is at most 4096 bytes (HID_MAX_DESCRIPTOR_SIZE).
    std::vector<std::uint8_t> bytes;
    char c;
    while (bytes.size() < 4096 && in.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    const auto lengths = ReportLengthsFromDescriptor(bytes);
    if (!lengths) return fallback;
    // A length of 0 (no reports in that direction) or 1 (only the id byte) falls back to 65.
    return {lengths->input > 1 ? lengths->input : fallback.input,
            lengths->output > 1 ? lengths->output : fallback.output};
}

class HidapiDevice : public HidDevice {
  public:
    HidapiDevice(hid_device* device, HidReportLengths lengths) : device_(device), lengths_(lengths) {}
    ~HidapiDevice() override { hid_close(device_); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    std::int32_t InputReportLength() const noexcept override { return lengths_.input; }
    std::int32_t OutputReportLength() const noexcept override { return lengths_.output; }

    // hid_write takes no timeout, so timeoutMs is not used here.
    std::int32_t Write(const std::uint8_t* report, std::size_t count, std::int32_t) noexcept override {
        const int n = hid_write(device_, report, count);
        return n < 0 ? -1 : n;
    }

    std::int32_t Read(std::uint8_t* buffer, std::size_t size, std::int32_t timeoutMs) noexcept override {
        // A buffer under two bytes has no room after the id byte.
        if (size < 2) return 0;
        // Reads one byte in and then sets byte 0 to id 0, so a 64-byte report returns 65.
        const int n = hid_read_timeout(device_, buffer + 1, size - 1, timeoutMs);
        if (n < 0) return -1;
        if (n == 0) return 0;
        buffer[0] = 0;
        return n + 1;
    }

  private:
    hid_device* device_;
    HidReportLengths lengths_;
};

} // namespace

HidapiBackend::HidapiBackend() {
    std::lock_guard lock(mutex_);
    // When initialisation fails, ready_ stays false, and Enumerate and Open return nothing.
    ready_ = hid_init() == 0;
}

std::vector<HidInterface> HidapiBackend::Enumerate() noexcept {
    std::vector<HidInterface> found;
    std::lock_guard lock(mutex_);
    if (!ready_) return found;
    try {
        // Vendor and product 0 match every device.
        hid_device_info* list = hid_enumerate(0, 0);
        for (const hid_device_info* info = list; info != nullptr; info = info->next) {
            if (info->path == nullptr) continue;
            found.push_back({info->path, Utf8(info->product_string), info->path});
        }
        hid_free_enumeration(list);
    } catch (...) {
        // A failed allocation mid-list: report no devices rather than half a list; the next poll tries again.
        found.clear();
    }
    return found;
}

std::unique_ptr<HidDevice> HidapiBackend::Open(const HidInterface& device) noexcept {
    std::lock_guard lock(mutex_);
    if (!ready_) return nullptr;
    try {
        hid_device* handle = hid_open_path(device.path.c_str());
        if (handle == nullptr) return nullptr;
        return std::make_unique<HidapiDevice>(handle, LengthsOf(device.path));
    } catch (...) {
        // noexcept face: a device that cannot be set up counts as not opened.
        return nullptr;
    }
}

} // namespace ir::device
