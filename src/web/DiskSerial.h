#pragma once
// Hardware texts that tell this PC apart, read without root and without ioctls.
//
// Disk serial: the whole disks of <root>/sys/block in name order (optical drives, loop, RAM and
// zram devices left out); the first one that answers gives the result:
//   device/serial     the serial number as text (SATA/SCSI through libata, NVMe, ...)
//   device/vpd_pg80   the unit serial number page of the disk (VPD page 80h):
//                       byte 1     page code 0x80
//                       bytes 2-3  page length L, big-endian
//                       bytes 4..  the serial number, L bytes
// Machine id: <root>/etc/machine-id, else <root>/var/lib/dbus/machine-id.
// Every answer is trimmed of blanks, line ends and NULs; a source that cannot be read answers
// with the empty text.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace ir::web {

std::string ReadDiskSerial(const std::filesystem::path& root = "/");

// The serial number of a VPD page 80h; empty when the page is not one or is cut short.
std::string SerialFromVpdPage80(std::span<const std::uint8_t> page);

std::string ReadMachineId(const std::filesystem::path& root = "/");

} // namespace ir::web
