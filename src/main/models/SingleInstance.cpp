#include "main/models/SingleInstance.h"

#include "core/CopyData.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace ir::main {

namespace {

// A second start may come while the first is between taking the lock and listening.
constexpr int kConnectTries = 20;
constexpr int kConnectPauseMs = 100;

} // namespace

QString SingleInstance::defaultFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath() + QStringLiteral("/irremote-%1").arg(getuid());
    QDir().mkpath(folder);
    return folder;
}

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    lockPath_ = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
    socketPath_ = dir + QLatin1Char('/') + name + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
}

SingleInstance::Claim SingleInstance::claim(const QString& text) {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // Only a lock whose process is gone counts as stale, never one that is merely old.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        // Holding the lock: a socket still there is a crashed run's.
        QLocalServer::removeServer(socketPath_);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::readHandOver);
        server_->listen(socketPath_);
        return Claim::First;
    }
    lock_.reset();
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        if (core::SendCopyData(socketPath_.toStdString(), text.toStdString())) return Claim::HandedOver;
        QThread::msleep(kConnectPauseMs);
    }
    return Claim::NotReached;
}

void SingleInstance::readHandOver() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The block's text is not used: any connection is a request to come to the front.
        connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
        emit wakeRequested();
    }
}

} // namespace ir::main
