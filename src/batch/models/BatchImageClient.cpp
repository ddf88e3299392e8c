/*
 * Fetches the main window's image in one blocking exchange: connect, send the token request, then
 * read and re-parse the growing reply until the parser reaches a final state or the socket gives
 * out. Each wait has its own timeoutMs, so the whole fetch can take longer than that.
 */
#include "batch/models/BatchImageClient.h"

#include <QLocalSocket>

namespace ir::batch {

FetchedImage fetchHandedImage(const QString& serverName, const QString& token, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return {std::nullopt, "the program's window does not answer"};
    socket.write(main::handOverRequest(token));
    if (!socket.waitForBytesWritten(timeoutMs)) return {std::nullopt, "the request could not be sent"};
    QByteArray data;
    main::HandedImage image;
    for (;;) {
        data += socket.readAll();
        switch (main::parseHandOverReply(data, image)) {
        case main::HandOverReplyState::Image:
            return {image, {}};
        case main::HandOverReplyState::Refused:
            return {std::nullopt, "the program refused to hand over its image"};
        case main::HandOverReplyState::Bad:
            return {std::nullopt, "the program's answer is damaged"};
        case main::HandOverReplyState::Incomplete:
            break;
        }
        // The socket has closed with nothing left to read while the reply is still incomplete.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return {std::nullopt, "the program closed the connection early"};
        // A timed-out wait with no new bytes while still connected means no answer. If the socket
        // closed meanwhile, the next pass reports that instead.
        if (!socket.waitForReadyRead(timeoutMs) && socket.bytesAvailable() == 0 &&
            socket.state() == QLocalSocket::ConnectedState)
            return {std::nullopt, "the program's window does not answer"};
    }
}

} // namespace ir::batch
