#pragma once
// The text that identifies this PC to the web service (sent as vid and PCID).
//
// It is never a hardware serial number itself but its keyed hash: HMAC-SHA256 with the key of
// config.ini [Config] PcIdKey (kDefaultPcIdKey when absent), as 64 lower-case hexadecimal
// digits. Sources in order: the disk serial, the machine id (DiskSerial.h), and, when neither
// answers, a GUID made once and kept in the per-user settings so the PC keeps its identity.

#include "core/CoreState.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ir::web {

inline constexpr std::string_view kDefaultPcIdKey = "7C1E5A0B93D24F68A1B0C3E5D7F92846";
// Per-user settings entry of the kept GUID.
inline constexpr std::string_view kPcGuidKey = "SOFTWARE\\Tessal";
inline constexpr std::string_view kPcGuidName = "PcGuid";

// Lower-case hexadecimal HMAC-SHA256 of text under key.
std::string PcIdHash(std::string_view key, std::string_view text);

// The hashed disk serial, else the hashed machine id; empty when neither can be read.
std::string GetPcIdentifier(std::string_view key, const std::filesystem::path& root = "/");

// config.ini [Config] PcIdKey, or kDefaultPcIdKey when it is absent or empty.
std::string PcIdKeySetting(const core::CoreState& core);

// A GUID as text without its opening brace ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case
// hexadecimal, random version 4).
std::string NewGuidText();

// The GUID kept in the per-user settings; a new one is made and stored when there is none or it
// is damaged. Without a settings file to keep it in, a new one each call.
std::string PcGuidFallback(const core::CoreState& core);

// What start-up puts into the core state's PcIdentifier: GetPcIdentifier with the configured key, or
// the hashed GUID fallback.
std::string MakePcIdentifier(const core::CoreState& core, const std::filesystem::path& root = "/");

} // namespace ir::web
