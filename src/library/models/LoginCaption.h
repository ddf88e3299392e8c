#pragma once
// The login label of the chooser and whether the owner's menu belongs on the owner grid.

#include "core/CoreState.h"
#include "web/WebRecords.h"

#include <cstdint>
#include <string>

namespace ir::library {

// Logged in under the installation's customer number.
bool isOwner(const web::WebUser& user, std::uint16_t customerNumber);
// In the current language: "Logout  >>name[admin user]" for the owner, "Logout   name" for another
// user, else "Login".
std::string LoginCaption(const web::WebUser& user, std::uint16_t customerNumber, const core::CoreState& core);

} // namespace ir::library
