#pragma once
// The key the per-address limits count under: an IPv4 address as it is, an IPv6 address by its
// /64 prefix, since one client commonly holds a whole /64.

#include <string>
#include <string_view>

namespace ir::server {

std::string AddressKey(std::string_view ip);

} // namespace ir::server
