#pragma once
// Small text helpers of the web requests.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web {

// Inflated JSON and text replies larger than this are refused.
inline constexpr std::size_t kMaxInflatedReplyBytes = std::size_t{32} << 20;

// A query value as the web service reads it: letters, digits and "-", ".", "_", "~" stay, a
// blank becomes "+", every other byte "%" and two upper-case hexadecimal digits ("A&B Co" ->
// "A%26B+Co"). The bytes are the program's UTF-8 text.
std::string UrlEncode(std::string_view text);

// " Socket err:" and the HTTP result code, the error text of a failed call.
std::string SocketErrorText(int resultCode);

// One gzip member of the bytes: the header 1F 8B 08 00 00 00 00 00 00 00, raw deflate data, then
// the CRC-32 and the length of the bytes, each a little-endian 32-bit number.
std::vector<std::uint8_t> GzipMember(std::string_view bytes);

// A gzip reply body inflated; empty when it is not one whole gzip member or inflates to more than
// maxBytes (a reply must not be able to exhaust memory).
std::string GunzipReply(std::string_view body, std::size_t maxBytes);

} // namespace ir::web
