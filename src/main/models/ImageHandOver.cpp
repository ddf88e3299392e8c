/*
 * Serves the image hand-over. issueTicket opens a local server under a random name the first time,
 * then hands out a fresh token on every call. Each connection is read until its first line,
 * answered once with the source's current image or with a refusal, and then disconnected. An
 * "answered" property on the socket stops a second line from getting a second answer. The counters
 * and requestAnswered report every outcome.
 */
#include "main/models/ImageHandOver.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariant>

namespace ir::main {

namespace {

// Takes the bytes from the system generator and shows them as lower-case hex, so 8 bytes give 16
// characters and 16 bytes give 32.
QString randomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// Compares in time that does not depend on where the texts differ.
bool sameToken(const QString& a, const QString& b) {
    // An empty token never matches. Once token_ has been cleared, no request is granted until the
    // next ticket.
    if (a.size() != b.size() || a.isEmpty()) return false;
    int diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

// A peer that neither finishes its request nor goes away is dropped.
constexpr int kRequestWaitMs = 10000;

} // namespace

ImageHandOver::ImageHandOver(std::function<HandedImage()> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {}

ImageHandOver::~ImageHandOver() = default;

std::optional<HandOverTicket> ImageHandOver::issueTicket() {
    if (server_ == nullptr) {
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // The process id and a random part keep two running instances from asking for the same
        // name.
        const QString name =
            QStringLiteral("irremote-image-%1-%2").arg(QCoreApplication::applicationPid()).arg(randomHex(8));
        // On a failed listen the server is deleted and server_ stays null, so the next call tries
        // to listen again.
        if (!server->listen(name)) {
            delete server;
            return std::nullopt;
        }
        connect(server, &QLocalServer::newConnection, this, &ImageHandOver::onConnection);
        server_ = server;
    }
    token_ = randomHex(16);
    return HandOverTicket{server_->serverName(), token_};
}

void ImageHandOver::onConnection() {
    // Takes every pending connection. Each socket deletes itself when it disconnects. The abort
    // timer belongs to the socket, so it dies with the socket and cuts off a peer that is still
    // connected after kRequestWaitMs.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        QTimer::singleShot(kRequestWaitMs, socket, [socket] { socket->abort(); });
        // Bytes may already be waiting before readyRead was connected, so they are read at once.
        if (socket->bytesAvailable() > 0) onReadable(socket);
    }
}

void ImageHandOver::onReadable(QLocalSocket* socket) {
    // After its one answer, a socket's further bytes are read and thrown away.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    if (!socket->canReadLine()) {
        // Without a newline, up to kMaxHandOverLine bytes are kept waiting; past that the request
        // is refused instead of being buffered further.
        if (socket->bytesAvailable() > kMaxHandOverLine) {
            socket->setProperty("answered", true);
            ++refused_;
            socket->write(handOverRefusal());
            socket->disconnectFromServer();
            emit requestAnswered(false);
        }
        return;
    }
    // chopped(1) removes the line's last character, the newline, before the line is parsed.
    const QByteArray line = socket->readLine(kMaxHandOverLine + 1).chopped(1);
    socket->setProperty("answered", true);
    const std::optional<QString> token = parseHandOverRequest(line);
    const bool granted = token && sameToken(*token, token_);
    if (granted) {
        // Clearing the token means a second request with the same token fails the empty check in
        // sameToken.
        token_.clear(); // one image per token
        ++handedOver_;
        // With no source set, the reply carries an empty HandedImage.
        socket->write(handOverReply(source_ ? source_() : HandedImage{}));
    } else {
        ++refused_;
        socket->write(handOverRefusal());
    }
    socket->disconnectFromServer();
    emit requestAnswered(granted);
}

} // namespace ir::main
