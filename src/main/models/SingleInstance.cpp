#include "main/models/SingleInstance.h"

#include "core/CopyData.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::main {

namespace {

// A second start may come while the first is between taking the lock and listening.
constexpr int kConnectTries = 20;
constexpr int kConnectPauseMs = 100;
// A socket's path must fit sockaddr_un's sun_path with its terminating zero.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un{}.sun_path) - 1;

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
    QString dir = folder.isEmpty() ? defaultFolder() : folder;
    if (dir.isEmpty()) return; // no safe place: the program runs unguarded rather than not at all
    // "build/app", "./build/app/" and a link to it are one folder.
    if (const QString canonical = QFileInfo(dir).canonicalFilePath(); !canonical.isEmpty()) dir = canonical;
    lockPath_ = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
    socketPath_ = dir + QLatin1Char('/') + name + QStringLiteral(".socket");
    if (static_cast<std::size_t>(QFile::encodeName(socketPath_).size()) <= kMaxSocketPath || folder.isEmpty())
        return;
    const QString runtime = defaultFolder();
    if (runtime.isEmpty()) return; // the socket cannot listen, but the lock still holds
    const QByteArray tag =
        QCryptographicHash::hash(QFile::encodeName(dir), QCryptographicHash::Sha256).toHex().left(16);
    socketPath_ = runtime + QLatin1Char('/') + name + QLatin1Char('-') + QString::fromLatin1(tag) +
                  QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
}

SingleInstance::Claim SingleInstance::claim(const QString& text) {
    if (lockPath_.isEmpty()) return Claim::First;
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // Only a lock whose process is gone counts as stale, never one that is merely old.
    lock_->setStaleLockTime(0);
    const bool locked = lock_->tryLock(0);
    if (!locked && lock_->error() != QLockFile::LockFailedError) {
        const QFileInfo folder(QFileInfo(lockPath_).path());
        lockError_ = !folder.isDir() ? QStringLiteral("its folder does not exist")
                     : lock_->error() == QLockFile::PermissionError
                         ? QStringLiteral("its folder cannot be written")
                         : QStringLiteral("it cannot be made");
        lock_.reset();
        return Claim::NoLock;
    }
    if (locked) {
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
