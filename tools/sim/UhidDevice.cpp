/*
 * Drives a kernel uhid device over one nonblocking descriptor. Create opens /dev/uhid and sends a
 * create event with the product name, a per-instance unique id and a generated report descriptor.
 * Service drains kernel events into output reports, Send wraps an input report into an event, and
 * Destroy sends the destroy event and closes. Reports pass in and out with the report id at byte
 * 0, which Send strips and Service restores.
 */
#include "UhidDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

namespace ir::sim {

namespace {

constexpr std::uint16_t kBusUsb = 0x03;
constexpr std::uint32_t kVendorId = 0x1209; // pid.codes test range
constexpr std::uint32_t kProductId = 0x0001;

} // namespace

UhidDevice::~UhidDevice() {
    Destroy();
}

Bytes UhidDevice::ReportDescriptor(std::int32_t reportLength) {
    // The payload excludes the report id byte and must fit one count byte. E.g. the default 65
    // declares 64 data bytes, and any length above 256 still declares 255.
    const auto count = static_cast<std::uint8_t>(std::clamp(reportLength - 1, 1, 255));
    return {
        0x06, 0x00,  0xFF, // usage page: vendor defined
        0x09, 0x01,        // usage 1
        0xA1, 0x01,        // collection: application
        0x15, 0x00,        // logical minimum 0
        0x26, 0xFF,  0x00, // logical maximum 255
        0x75, 0x08,        // report size 8 bits
        0x95, count,       // report count
        0x09, 0x01,        // usage 1
        0x81, 0x02,        // input: data, variable, absolute
        0x95, count,       // report count
        0x09, 0x01,        // usage 1
        0x91, 0x02,        // output: data, variable, absolute
        0xC0,              // end collection
    };
}

bool UhidDevice::WriteEvent(const void* event, std::size_t size) {
    for (;;) {
        const ssize_t n = ::write(fd_, event, size);
        // A write interrupted by a signal is retried; any other failure or a short write gives
        // false.
        if (n < 0 && errno == EINTR) continue;
        // uhid takes one whole event per write.
        return n == static_cast<ssize_t>(size);
    }
}

bool UhidDevice::Create(std::string_view product, std::int32_t reportLength, std::uint32_t instance,
                        std::string& error) {
    // Any earlier device is destroyed first, so a second Create replaces it.
    Destroy();
    fd_ = ::open(kPath, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error = std::string("cannot open ") + kPath + ": " + std::strerror(errno);
        return false;
    }
    reportLength_ = reportLength;
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& create = event.u.create2;
    // The event is zeroed and each copy leaves out the last byte, so a truncated name or uniq
    // stays zero-terminated.
    std::memcpy(create.name, product.data(), std::min(product.size(), sizeof create.name - 1));
    // uniq differs per instance, e.g. irsim-3, matching the instance count that PlugHid raises on
    // each attachment.
    const std::string uniq = "irsim-" + std::to_string(instance);
    std::memcpy(create.uniq, uniq.data(), std::min(uniq.size(), sizeof create.uniq - 1));
    const Bytes descriptor = ReportDescriptor(reportLength);
    std::memcpy(create.rd_data, descriptor.data(), descriptor.size());
    create.rd_size = static_cast<std::uint16_t>(descriptor.size());
    create.bus = kBusUsb;
    create.vendor = kVendorId;
    create.product = kProductId;
    if (!WriteEvent(&event, sizeof event)) {
        error = std::string("cannot create the uhid device: ") + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void UhidDevice::Destroy() {
    if (fd_ < 0) return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    WriteEvent(&event, sizeof event);
    ::close(fd_);
    fd_ = -1;
}

std::vector<Bytes> UhidDevice::Service() {
    std::vector<Bytes> reports;
    if (fd_ < 0) return reports;
    for (;;) {
        uhid_event event{};
        const ssize_t n = ::read(fd_, &event, sizeof event);
        // Reading stops when no event is waiting or on an error.
        if (n <= 0) break;
        if (event.type == UHID_OUTPUT) {
            const auto& output = event.u.output;
            // The size the kernel reports is clamped to the event's data buffer.
            const std::size_t size = std::min<std::size_t>(output.size, sizeof output.data);
            Bytes report(output.data, output.data + size);
            // hidraw passes the report id byte on; a report without it gets the id 0 in front.
            if (static_cast<std::int32_t>(report.size()) < reportLength_) report.insert(report.begin(), 0x00);
            reports.push_back(std::move(report));
        } else if (event.type == UHID_GET_REPORT) {
            uhid_event reply{};
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            reply.u.get_report_reply.err = EIO;
            WriteEvent(&reply, sizeof reply);
        } else if (event.type == UHID_SET_REPORT) {
            uhid_event reply{};
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            reply.u.set_report_reply.err = EIO;
            WriteEvent(&reply, sizeof reply);
        }
    }
    return reports;
}

bool UhidDevice::Send(const Bytes& report) {
    // A report needs its id byte and at least one data byte. Only the bytes after the id go to the
    // kernel, clamped to its buffer.
    if (fd_ < 0 || report.size() < 2) return false;
    uhid_event event{};
    event.type = UHID_INPUT2;
    const std::size_t size = std::min(report.size() - 1, sizeof event.u.input2.data);
    std::memcpy(event.u.input2.data, report.data() + 1, size);
    event.u.input2.size = static_cast<std::uint16_t>(size);
    return WriteEvent(&event, sizeof event);
}

} // namespace ir::sim
