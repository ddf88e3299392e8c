#pragma once
// The keys the per-address limits count under: an IPv4 address as it is, an IPv6 address by its
// /64 prefix, since one client commonly holds a whole /64; and, for connections, the network
// around it: an IPv6 /48 (what one site is commonly given), an IPv4 address again.

#include <string>
#include <string_view>

namespace ir::server {

std::string AddressKey(std::string_view ip);
std::string NetworkKey(std::string_view ip);

} // namespace ir::server
