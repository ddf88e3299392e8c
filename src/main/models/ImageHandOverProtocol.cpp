/*
 * Builds and reads the messages of the hand-over. A request is the tag followed by a lower-case
 * hex token. A reply is either the line "REFUSED", or a header line of "OK" and four numbers
 * followed by exactly the announced number of image bytes. parseHandOverReply can be called again
 * on a growing buffer until it returns something other than Incomplete.
 */
#include "main/models/ImageHandOverProtocol.h"

#include <QList>

namespace ir::main {

namespace {

constexpr char kRequestTag[] = "IRIMAGE1 ";

bool isToken(const QByteArray& token) {
    // A token has 1 to 64 characters, all digits or the letters a to f; upper-case letters are
    // refused.
    if (token.isEmpty() || token.size() > 64) return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace

QByteArray handOverRequest(const QString& token) {
    return QByteArray(kRequestTag) + token.toLatin1() + '\n';
}

std::optional<QString> parseHandOverRequest(const QByteArray& line) {
    if (!line.startsWith(kRequestTag)) return std::nullopt;
    // sizeof counts the closing zero, so subtracting one gives the tag's length of 9, and the
    // token starts right after the space.
    const QByteArray token = line.mid(static_cast<qsizetype>(sizeof kRequestTag - 1));
    if (!isToken(token)) return std::nullopt;
    return QString::fromLatin1(token);
}

QByteArray handOverReply(const HandedImage& image) {
    // For example, device type 3, model 42, base 256 and 10 bytes give "OK 3 42 256 10\n",
    // followed by the 10 bytes.
    return "OK " + QByteArray::number(image.deviceType) + ' ' + QByteArray::number(image.modelId) + ' ' +
           QByteArray::number(image.learnBaseAddress) + ' ' + QByteArray::number(image.bytes.size()) + '\n' +
           image.bytes;
}

QByteArray handOverRefusal() {
    return "REFUSED\n";
}

HandOverReplyState parseHandOverReply(const QByteArray& data, HandedImage& image) {
    const qsizetype end = data.indexOf('\n');
    if (end < 0)
        return data.size() > kMaxHandOverLine ? HandOverReplyState::Bad : HandOverReplyState::Incomplete;
    const QByteArray line = data.left(end);
    if (line == "REFUSED") return HandOverReplyState::Refused;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 5 || parts[0] != "OK") return HandOverReplyState::Bad;
    bool okType = false, okModel = false, okBase = false, okLength = false;
    const uint type = parts[1].toUInt(&okType);
    const qlonglong model = parts[2].toLongLong(&okModel);
    const int base = parts[3].toInt(&okBase);
    const qlonglong length = parts[4].toLongLong(&okLength);
    // The type must fit in a byte and the length must lie in 0 .. kMaxHandedImageBytes. The base
    // may be any int.
    if (!okType || !okModel || !okBase || !okLength || type > 255 || length < 0 ||
        length > kMaxHandedImageBytes)
        return HandOverReplyState::Bad;
    // have counts the bytes after the newline. Bytes past the announced length make the reply Bad
    // instead of being ignored.
    const qsizetype have = data.size() - end - 1;
    if (have < length) return HandOverReplyState::Incomplete;
    if (have > length) return HandOverReplyState::Bad;
    // image is written only here, so every other state leaves it as it was.
    image.deviceType = static_cast<std::uint8_t>(type);
    image.modelId = model;
    image.learnBaseAddress = base;
    image.bytes = data.mid(end + 1);
    return HandOverReplyState::Image;
}

} // namespace ir::main
