/*
 * Limits how many copies of the program run at once, using lock files in a runtime folder and,
 * when a user folder is given, a second lock named for the machine. The constructor fixes the
 * folder, CheckSingleInstance tries each permitted slot in turn, and the copy that wins slot 0
 * also listens on a local socket for raise requests. A start that finds every slot taken shows the
 * warning and sends a raise request to that socket. ReleaseSingleInstance, also run by the
 * destructor, drops the socket and both locks.
 */
#include "app/Single_Instance.h"

#include "app/Machine_Identifier.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>

namespace tessaran {

const char *const AlreadyRunningText =
    "Tessaran is already running.\r\rOnly a single copy of Tessaran is permitted to run at any one time.\r\r"
    "Please close the existing instance of the program before trying to run up a new copy of the software.";

namespace {
const QByteArray RaiseRequest = "raise\n";
}

TSingleInstanceGuard::TSingleInstanceGuard(const QString &folder, const QString &UserFolder, QObject *parent)
    : QObject(parent), folder_(folder), userFolder_(UserFolder)
{
    // An empty folder falls back to the runtime location, then to the temporary folder, so path()
    // always has a base.
    if (folder_.isEmpty())
        folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder_.isEmpty())
        folder_ = QDir::tempPath();
}

TSingleInstanceGuard::~TSingleInstanceGuard() { ReleaseSingleInstance(); }

QString TSingleInstanceGuard::path(const QString &name) const { return QDir(folder_).filePath(name); }

bool TSingleInstanceGuard::CheckSingleInstance(const QString &MappingName, int MaximumInstances,
                                               const std::function<void(const std::string &)> &ShowWarning)
{
    QDir().mkpath(folder_);
    // One lock file per permitted copy; the first copy also takes the socket.
    for (int slot = 0; slot < std::max(1, MaximumInstances); ++slot) {
        // Slot 0 uses the bare name and later slots append their number: for MappingName "X", slot
        // 0 is "X.lock" and slot 2 is "X2.lock".
        auto lock = std::make_unique<QLockFile>(path(MappingName + (slot == 0 ? QString() : QString::number(slot)) +
                                                     ".lock"));
        lock->setStaleLockTime(0); // only a dead holder makes a lock stale, never its age
        // A zero timeout returns at once, so a held slot is skipped without waiting.
        if (!lock->tryLock(0))
            continue;
        if (!userFolder_.isEmpty()) {
            QDir().mkpath(userFolder_);
            std::string machine = GetMacAddressString();
            if (machine.empty())
                machine = NoMachineIdentifier;
            auto userLock = std::make_unique<QLockFile>(
                QDir(userFolder_).filePath(MappingName + (slot == 0 ? QString() : QString::number(slot)) + "_" +
                                           QString::fromStdString(machine) + ".lock"));
            userLock->setStaleLockTime(0);
            // Only LockFailedError gives up the slot; the runtime lock is dropped with its
            // QLockFile. Any other error leaves userLock_ empty and the slot is still taken.
            if (userLock->tryLock(0))
                userLock_ = std::move(userLock);
            else if (userLock->error() == QLockFile::LockFailedError)
                continue; // a copy with another runtime folder holds it
        }
        lock_ = std::move(lock);
        counted_ = true;
        if (slot == 0) {
            // The socket name is the lock name without ".lock", which is the path
            // askFirstInstanceToRaise connects to.
            const QString serverPath = path(MappingName);
            QLocalServer::removeServer(serverPath); // a socket left by a crashed copy
            server_ = std::make_unique<QLocalServer>();
            connect(server_.get(), &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket *socket = server_->nextPendingConnection()) {
                    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                        // A match anywhere in the bytes read counts as a request.
                        if (socket->readAll().contains(RaiseRequest.trimmed()) && OnRaiseRequested)
                            OnRaiseRequested();
                    });
                }
            });
            server_->listen(serverPath);
        }
        // False lets this start go on running.
        return false;
    }
    if (ShowWarning)
        ShowWarning(AlreadyRunningText);
    askFirstInstanceToRaise(path(MappingName));
    return true;
}

void TSingleInstanceGuard::askFirstInstanceToRaise(const QString &serverPath)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    // With no listener the request is dropped after at most one second.
    if (!socket.waitForConnected(1000))
        return;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

// Each member is reset after release, so a second call, such as the destructor's, does nothing
// more.
void TSingleInstanceGuard::ReleaseSingleInstance()
{
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    if (userLock_) {
        userLock_->unlock();
        userLock_.reset();
    }
    counted_ = false;
}

} // namespace tessaran
