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
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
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
    bool locked = lock_->tryLock(0);
    bool deadRunKept = false;
    if (!locked && lock_->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        if (lock_->getLockInfo(&pid, &host, &app) && lockOfDeadRun(pid, host)) {
            if (removeDeadLock(pid)) {
                locked = lock_->tryLock(0);
            } else {
                // Unless another start took the lock meanwhile, the ended run's lock stays.
                qint64 now = 0;
                deadRunKept = lock_->getLockInfo(&now, &host, &app) && now == pid;
            }
        }
    }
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
    if (deadRunKept) {
        // No one is there to answer.
        lockError_ = QStringLiteral("its run has ended, but this user may not remove it");
        return Claim::NotReached;
    }
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        if (core::SendCopyData(socketPath_.toStdString(), text.toStdString())) return Claim::HandedOver;
        QThread::msleep(kConnectPauseMs);
    }
    return Claim::NotReached;
}

bool SingleInstance::removeDeadLock(qint64 pid) const {
    // Qt clears a stale lock only through a descriptor open for writing, which another user's
    // 0644 lock never gives: after such a run is killed no other user could start at all.
    const QByteArray name = QFile::encodeName(lockPath_);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A live run holds its lock file's flock; holding it here, checking that the name is still
    // this file and still names the dead run, keeps two starts from both taking over.
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
        char head[32] = {};
        const ssize_t n = ::pread(fd, head, sizeof head - 1, 0);
        const QByteArray firstLine = QByteArray(head, n > 0 ? static_cast<int>(n) : 0).split('\n').value(0);
        // Removing needs the folder's leave (a sticky one keeps another user's file).
        removed = firstLine.toLongLong() == pid && ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

bool SingleInstance::lockOfDeadRun(qint64 pid, const QString& host) {
    // A lock of another machine (a shared network folder) is never judged from here.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() ||
        (!host.isEmpty() && host != QSysInfo::machineHostName()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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
