#include "main/models/SingleInstance.h"

#include "core/CopyData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::main {

namespace {

// A second start may come while the first is between taking the lock and listening.
constexpr int kConnectTries = 20;
constexpr int kConnectPauseMs = 100;

// A private folder of this user at path, made when missing: a real folder (no link), owned by
// this user, its mode narrowed to 0700. False when path is anything else; another user's folder
// in a shared place is never used, since its owner could hold or replace our lock and socket.
bool ensurePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString SingleInstance::folderFrom(const QString& runtime, const QString& tempRoot, const QString& home) {
    if (!runtime.isEmpty()) {
        QDir().mkpath(runtime);
        return runtime;
    }
    QString shared = tempRoot + QStringLiteral("/irremote-%1").arg(::getuid());
    if (!tempRoot.isEmpty() && ensurePrivateFolder(shared)) return shared;
    QString own = home + QStringLiteral("/.irremote-run");
    if (!home.isEmpty() && ensurePrivateFolder(own)) return own;
    return {};
}

QString SingleInstance::defaultFolder() {
    return folderFrom(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QDir::tempPath(),
                      QDir::homePath());
}

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    if (dir.isEmpty()) return; // no safe place: the program runs unguarded rather than not at all
    lockPath_ = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
    socketPath_ = dir + QLatin1Char('/') + name + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
}

SingleInstance::Claim SingleInstance::claim(const QString& text) {
    if (lockPath_.isEmpty()) return Claim::First;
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
