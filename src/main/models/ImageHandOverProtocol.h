#pragma once
// The few lines the main window and the batch tool exchange over their local socket: the tool
// sends its one-time token, the window answers with the image to program and what the transfer
// needs to know about its model, or refuses.
//
//   tool:   "IRIMAGE1 <token>\n"
//   window: "OK <device type> <model id> <learning base address> <byte count>\n" <bytes>
//           or "REFUSED\n"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace ir::main {

struct HandedImage {
    std::uint8_t deviceType = 0;
    std::int64_t modelId = 0;
    std::int32_t learnBaseAddress = 0;
    QByteArray bytes;

    bool operator==(const HandedImage&) const = default;
};

inline constexpr qsizetype kMaxHandOverLine = 128;
inline constexpr qsizetype kMaxHandedImageBytes = 1 << 20;

QByteArray handOverRequest(const QString& token);
// The token of a complete request line (without its "\n"); nullopt for anything else.
std::optional<QString> parseHandOverRequest(const QByteArray& line);

QByteArray handOverReply(const HandedImage& image);
QByteArray handOverRefusal();

enum class HandOverReplyState { Incomplete, Image, Refused, Bad };
// Reads what has come so far; Image fills image once every byte is there.
HandOverReplyState parseHandOverReply(const QByteArray& data, HandedImage& image);

} // namespace ir::main
