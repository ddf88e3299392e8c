/*
 * Keeps one lazily built DeviceManager behind a mutex: Instance builds it with the chosen HID
 * backend on first call, while Install and Reset replace or drop it, each time detaching the old
 * manager's change handler before freeing it.
 */
#include "device/link/DeviceManagerOwner.h"

#include "device/link/HidBackendChoice.h"

#include <mutex>

namespace ir::device {

namespace {

// Function-local statics are built on first call, so the mutex and the slot exist before any
// caller locks them.
std::mutex& OwnerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<DeviceManager>& Slot() {
    static std::unique_ptr<DeviceManager> manager;
    return manager;
}

void ResetLocked() {
    auto& manager = Slot();
    if (!manager) return;
    manager->SetOnChange(nullptr);
    manager.reset();
}

} // namespace

DeviceManager& DeviceManagerOwner::Instance() {
    std::lock_guard lock(OwnerMutex());
    auto& manager = Slot();
    if (!manager) {
        HidLinkParts parts;
        parts.hid = MakeHidBackend();
        manager = std::make_unique<DeviceManager>(std::move(parts));
    }
    // The reference stays valid until a later Install or Reset frees the manager, even though the
    // lock is already released.
    return *manager;
}

bool DeviceManagerOwner::Exists() {
    std::lock_guard lock(OwnerMutex());
    return Slot() != nullptr;
}

void DeviceManagerOwner::Install(std::unique_ptr<DeviceManager> manager) {
    std::lock_guard lock(OwnerMutex());
    ResetLocked();
    Slot() = std::move(manager);
}

void DeviceManagerOwner::Reset() {
    std::lock_guard lock(OwnerMutex());
    ResetLocked();
}

} // namespace ir::device
