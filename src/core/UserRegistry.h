#pragma once
// Small string values kept per user (the remembered web login), in the INI file
// CoreState::UserSettingsFile: one section per key ("SOFTWARE\Tessal"), one entry per value.
// The file is readable by its owner only (0600, in a 0700 folder). Secrets are never written:
// without a keyring to hold them, a password is simply not remembered.

#include "core/CoreState.h"

#include <string>
#include <string_view>

namespace ir::core {

// Values that are never stored: the remembered password.
bool IsSecretValueName(std::string_view name);

// Writes the value (creating the file and its folder). A secret is not written, and any copy an
// older file holds is removed; that still counts as success. False when the file cannot be
// written or there is no per-user settings file.
bool RegWriteString(const CoreState& core, std::string_view key, std::string_view name,
                    std::string_view value);

// The stored value; empty when absent, when the file cannot be read, and for secrets.
std::string RegReadString(const CoreState& core, std::string_view key, std::string_view name);

} // namespace ir::core
