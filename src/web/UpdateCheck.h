#pragma once
// Whether the update server has something newer: the update list up.txt at UpdateBaseUrl is read
// and its entries compared with the program folder's files.
//
// Result: kNothingNewer; kNewSetupOrUpdater (a newer setup program, or a newer updater program
// RUpdate.exe); kNewerFiles (other listed files are newer, or the list is for a newer generation
// while no newer setup exists). Every network failure gives kNothingNewer and shows nothing.

#include "core/CoreState.h"
#include "web/HttpClient.h"
#include "web/UpdateList.h"
#include "web/UpdateSignature.h"
#include "web/WebState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::web {

inline constexpr std::uint8_t kNothingNewer = 0;
inline constexpr std::uint8_t kNewSetupOrUpdater = 1;
inline constexpr std::uint8_t kNewerFiles = 2;

// The updater program that replaces the running program file.
inline constexpr std::string_view kUpdaterProgramName = "RUpdate.exe";
inline constexpr std::string_view kUpdateListName = "up.txt";
// Larger update lists are refused.
inline constexpr std::size_t kMaxUpdateListBytes = std::size_t{4} << 20;

// The body of a 200 reply to a GET of address; empty for anything else. Never throws.
std::string FetchText(const std::string& address, HttpClient& client);

// Reads updateBaseUrl + "up.txt" with client into list and classifies it. A list whose signature
// (up.txt.sig) does not verify with publicKeyPem counts as no list: nothing newer. Entries whose
// path the update run would refuse (UpdatePaths.h), the two databases and the user's own files are
// passed over. Any thread.
std::uint8_t CheckUpdateList(const core::CoreState& core, HttpClient& client, UpdateList& list,
                             std::string_view updateBaseUrl,
                             std::string_view publicKeyPem = kUpdatePublicKeyPem);

// CheckUpdateList with a client of its own (proxy of config.ini, 6 s, keep-alive off) at
// the UpdateBaseUrl of web's core state. Blocks.
std::uint8_t CheckForUpdate(const WebState& web, std::string_view publicKeyPem = kUpdatePublicKeyPem);

} // namespace ir::web
