#include "server/ClientAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace ir::server {

namespace {

// IPv4 addresses as they are (a mapped one as IPv4), IPv6 ones by their first prefixBytes bytes.
std::string prefixKey(std::string_view ip, int prefixBytes) {
    const std::string text(ip);
    in6_addr v6{};
    if (text.find(':') == std::string::npos || inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        char v4[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, v6.s6_addr + 12, v4, sizeof v4);
        return v4;
    }
    std::memset(v6.s6_addr + prefixBytes, 0, 16 - static_cast<std::size_t>(prefixBytes));
    char prefix[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &v6, prefix, sizeof prefix);
    return std::string(prefix) + "/" + std::to_string(prefixBytes * 8);
}

} // namespace

std::string AddressKey(std::string_view ip) {
    return prefixKey(ip, 8);
}

std::string NetworkKey(std::string_view ip) {
    return prefixKey(ip, 6);
}

} // namespace ir::server
