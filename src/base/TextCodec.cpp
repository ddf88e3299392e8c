#include "base/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <stdexcept>

namespace ir::base {

namespace {

// iconv descriptors carry shift state and must not be shared between threads, so each thread
// keeps its own pair, opened on first use and reset before every conversion.
class IconvHandle {
  public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~IconvHandle() { iconv_close(cd_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    iconv_t get() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

  private:
    iconv_t cd_;
};

iconv_t gbToUtf8Handle() {
    thread_local IconvHandle h("UTF-8", "GB18030");
    return h.get();
}

iconv_t utf8ToGbHandle() {
    thread_local IconvHandle h("GB18030", "UTF-8");
    return h.get();
}

bool inRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
    return b >= lo && b <= hi;
}

// Length of the GB18030 character starting at s[i] judged by its byte structure alone; bytes
// that start no complete character count as one byte each.
std::size_t gbCharLength(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = at(i);
    if (!inRange(lead, 0x81, 0xFE) || i + 1 >= s.size()) return 1;
    const std::uint8_t second = at(i + 1);
    if (inRange(second, 0x40, 0x7E) || inRange(second, 0x80, 0xFE)) return 2;
    if (inRange(second, 0x30, 0x39) && i + 3 < s.size() && inRange(at(i + 2), 0x81, 0xFE) &&
        inRange(at(i + 3), 0x30, 0x39))
        return 4;
    return 1;
}

// Length of the UTF-8 sequence at s[i]: the whole character when it is well formed, else the
// maximal ill-formed subpart (at least one byte), so one broken character yields one '?'.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = at(i);
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 < 0x80) return 1;
    if (inRange(b0, 0xC2, 0xDF)) {
        need = 1;
    } else if (inRange(b0, 0xE0, 0xEF)) {
        need = 2;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (inRange(b0, 0xF0, 0xF4)) {
        need = 3;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t len = 1;
    for (std::size_t k = 0; k < need; ++k) {
        if (i + len >= s.size()) break;
        const std::uint8_t b = at(i + len);
        if (k == 0 ? !inRange(b, lo, hi) : !inRange(b, 0x80, 0xBF)) break;
        ++len;
    }
    return len;
}

// True when tail is the start of a GB18030 character that the end of the input cut off.
bool gbIsIncomplete(std::string_view tail) {
    static constexpr std::uint8_t lo[] = {0x81, 0x30, 0x81};
    static constexpr std::uint8_t hi[] = {0xFE, 0x39, 0xFE};
    if (tail.empty() || tail.size() > 3) return false;
    for (std::size_t k = 0; k < tail.size(); ++k)
        if (!inRange(static_cast<std::uint8_t>(tail[k]), lo[k], hi[k])) return false;
    return true;
}

// True when tail is the well-formed start of a UTF-8 character that the end cut off.
bool utf8IsIncomplete(std::string_view tail) {
    return !tail.empty() && static_cast<std::uint8_t>(tail[0]) >= 0xC2 &&
           utf8SequenceLength(tail, 0) == tail.size();
}

// Runs the whole input through cd; at each byte sequence iconv rejects, appends replacement and
// resumes after skipLength(input, offset) bytes. iconv reports a short tail as incomplete before
// looking at all of its bytes, so isIncomplete decides whether the tail really is one cut-off
// character or bad bytes followed by more text.
template <typename SkipFn, typename IncompleteFn>
std::string convert(iconv_t cd, std::string_view in, std::string_view replacement, SkipFn skipLength,
                    IncompleteFn isIncomplete) {
    std::string out;
    out.reserve(in.size() * 2 + 16);
    char buf[1024];
    std::size_t pos = 0;
    while (pos < in.size()) {
        char* inPtr = const_cast<char*>(in.data() + pos);
        std::size_t inLeft = in.size() - pos;
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buf, static_cast<std::size_t>(outPtr - buf));
        pos = in.size() - inLeft;
        if (r != static_cast<std::size_t>(-1)) continue;
        if (err == E2BIG) continue;
        out.append(replacement);
        if (err == EINVAL && isIncomplete(in.substr(pos))) // a character cut off by the end
            break;
        pos += skipLength(in, pos);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// ASCII is the same bytes in GB18030 and UTF-8; most names in the data files are nothing else,
// and the factory database holds hundreds of thousands of them.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

} // namespace

std::string gbToUtf8(std::string_view gb18030) {
    if (isAscii(gb18030)) return std::string(gb18030);
    return convert(gbToUtf8Handle(), gb18030, "\xEF\xBF\xBD", gbCharLength, gbIsIncomplete);
}

std::string utf8ToGb(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return convert(utf8ToGbHandle(), utf8, "?", utf8SequenceLength, utf8IsIncomplete);
}

std::size_t gbPrefixLength(std::string_view gb18030, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < gb18030.size()) {
        const std::size_t len = gbCharLength(gb18030, i);
        if (len > maxBytes - i) break;
        i += len;
    }
    return i;
}

std::size_t utf8PrefixWithinGbBytes(std::string_view utf8, std::size_t maxBytes) {
    std::size_t gbBytes = 0;
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<std::uint8_t>(utf8[i]);
        std::size_t utf8Bytes = 1;
        std::size_t charGbBytes = 1;
        if (b0 >= 0x80) {
            // U+4E00..U+9FA5 is E4 B8 80 .. E9 BE A5 in UTF-8.
            if (!inRange(b0, 0xE4, 0xE9) || i + 2 >= utf8.size()) return std::string_view::npos;
            const auto b1 = static_cast<std::uint8_t>(utf8[i + 1]);
            const auto b2 = static_cast<std::uint8_t>(utf8[i + 2]);
            if (!inRange(b1, 0x80, 0xBF) || !inRange(b2, 0x80, 0xBF)) return std::string_view::npos;
            const std::uint32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if (cp < 0x4E00 || cp > 0x9FA5) return std::string_view::npos;
            utf8Bytes = 3;
            charGbBytes = 2;
        }
        // Every character is checked, so text the fast path cannot judge is never cut by it.
        if (cut == std::string_view::npos && charGbBytes > maxBytes - gbBytes) cut = i;
        if (cut == std::string_view::npos) gbBytes += charGbBytes;
        i += utf8Bytes;
    }
    return cut == std::string_view::npos ? utf8.size() : cut;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string toUpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = upperAscii(c);
    return r;
}

std::string toLowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lowerAscii(c);
    return r;
}

} // namespace ir::base
