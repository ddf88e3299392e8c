#pragma once
// One running program per program folder, however it was started. The first start holds a lock
// file in the program folder and listens on a local socket beside it; a later start finds the
// lock held, sends the running one the hand-over block (core/CopyData.h) and ends. A lock or
// socket left by a crashed run is cleared only by the start that holds the lock, so two starts
// can never both take over; a dead run's lock of another user (a shared program folder) is taken
// over too where the folder lets this user remove it. A folder whose path is too long for a socket name has
// its socket in the user's runtime folder, under a name made from the folder's path.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace ir::main {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Claim {
        First,      // this start runs the program
        HandedOver, // another run holds the lock and was woken
        NotReached, // another run holds the lock but did not answer
        NoLock,     // the lock file cannot be made here (lockError() says why)
    };

    // The program's instance name, "TessalIRV9"; folder: the program folder (tests give another);
    // empty = the user's runtime folder.
    explicit SingleInstance(const QString& name, const QString& folder = {});
    ~SingleInstance() override;

    // text goes with the hand-over (the receiver does not read it).
    Claim claim(const QString& text);

    QString lockPath() const { return lockPath_; }
    QString socketPath() const { return socketPath_; }
    // Why the lock could not be made, after Claim::NoLock; after Claim::NotReached, set when the
    // lock's run has ended but its lock may not be removed.
    QString lockError() const { return lockError_; }

    // The per-user folder the lock and socket live in.
    static QString defaultFolder();
    // The folder of defaultFolder() from its places: the runtime folder when there is one;
    // otherwise tempRoot/irremote-<uid>, made 0700 and used only while it is a real folder of this
    // user that no one else may enter (one of ours with a wider mode is narrowed); otherwise
    // home/.irremote-run, under the same rules. Empty when none of them will do.
    static QString folderFrom(const QString& runtime, const QString& tempRoot, const QString& home);

  signals:
    // A later start asked this run to come to the front.
    void wakeRequested();

  private:
    void readHandOver();
    // Removes the lock of the ended run pid when the folder lets this user; Qt's own clearing
    // needs write access to the file.
    bool removeDeadLock(qint64 pid) const;
    // The lock names a process of this machine that no longer exists.
    static bool lockOfDeadRun(qint64 pid, const QString& host);

    QString lockPath_;
    QString socketPath_;
    QString lockError_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace ir::main
