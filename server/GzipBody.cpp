/*
 * Unpacks a gzip request body with zlib into an InflatedBody, member after member, and stops with
 * an error kind once the data is not gzip, ends early, or would grow past the caller's cap.
 */
#include "server/GzipBody.h"

#include <zlib.h>

namespace ir::server {

namespace {

// Tells whether the text begins with gzip's two identifying bytes.
bool startsMember(std::string_view rest) {
    return rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0x1F &&
           static_cast<unsigned char>(rest[1]) == 0x8B;
}

} // namespace

InflatedBody InflateGzipBody(std::string_view body, std::size_t maxOutput) {
    InflatedBody result;
    if (!startsMember(body)) {
        result.error = GzipBodyError::NotGzip;
        return result;
    }
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper and check its trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        result.error = GzipBodyError::NotGzip;
        return result;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    char out[16384];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof out - z.avail_out;
        // The cap is checked before appending. With 90 bytes held and a cap of 100, a 16-byte
        // chunk ends at TooLarge.
        if (result.bytes.size() + produced > maxOutput) {
            result.error = GzipBodyError::TooLarge;
            break;
        }
        result.bytes.append(out, produced);
        if (rc == Z_STREAM_END) {
            const std::string_view rest(reinterpret_cast<const char*>(z.next_in), z.avail_in);
            if (rest.empty()) break;
            // Input left after a member must begin another one, and inflateReset reuses the stream
            // for it.
            if (!startsMember(rest) || inflateReset(&z) != Z_OK) {
                result.error = GzipBodyError::NotGzip;
                break;
            }
            continue;
        }
        // With no input left and no progress possible, the body ended inside a member.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            result.error = GzipBodyError::Truncated;
            break;
        }
        if (rc != Z_OK) {
            result.error = GzipBodyError::NotGzip;
            break;
        }
    }
    inflateEnd(&z);
    // A failed body hands back no partial bytes.
    if (!result.ok()) result.bytes.clear();
    return result;
}

} // namespace ir::server
