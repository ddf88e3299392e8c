#pragma once
// Owns the program's one device manager, MyHidUsbMange. Forms, grids and the programming thread
// reach the device only through it. It is created on first use with the platform's parts (the HID
// backend as HidBackendChoice picks it, a POSIX serial port, the system's serial ports); the
// program may install one built otherwise first, and tests install their own and reset it.

#include "device/link/DeviceManager.h"

#include <memory>

namespace ir::device {

class DeviceManagerOwner {
  public:
    // The manager; created on first use. Call from the owner's thread.
    static DeviceManager& Instance();
    static bool Exists();
    // Replaces the manager; the previous one is reset first.
    static void Install(std::unique_ptr<DeviceManager> manager);
    // Clears OnChange and frees the manager, which stops its threads.
    static void Reset();
};

inline DeviceManager& MyHidUsbMange() {
    return DeviceManagerOwner::Instance();
}

} // namespace ir::device
