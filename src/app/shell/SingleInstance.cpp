#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QLocalSocket>

namespace zidezo::app {

namespace {
constexpr int kWaitMilliseconds = 1000;
const QByteArray kShowRequest = "show\n";
}  // namespace

TSingleInstance::TSingleInstance(const QString& data_root, QObject* parent)
    : QObject(parent), data_root_(QDir(data_root).absolutePath()) {}

TSingleInstance::~TSingleInstance() {
  if (server_) server_->close();
  if (lock_) lock_->unlock();
}

QString TSingleInstance::ServerName(const QString& data_root) {
  const QByteArray root = QDir(data_root).absolutePath().toUtf8();
  return "zidezo-" + QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(16);
}

TSingleInstance::TResult TSingleInstance::Acquire() {
  const QFileInfo root(data_root_);
  if (root.exists() && !root.isDir()) {
    error_ = QStringLiteral("数据目录 %1 是文件，不是文件夹。").arg(data_root_);
    return TResult::kFailed;
  }
  if (!QDir().mkpath(data_root_)) {
    error_ = QStringLiteral("无法创建数据目录 %1。").arg(data_root_);
    return TResult::kFailed;
  }
  lock_ = std::make_unique<QLockFile>(QDir(data_root_).filePath("zidezo.lock"));
  // A lock left by a copy that died is taken over (QLockFile checks its process).
  if (!lock_->tryLock(0)) {
    const QLockFile::LockError why = lock_->error();
    lock_.reset();
    if (why != QLockFile::LockFailedError) {
      // Only a lock held by another copy means another copy: anything else is the folder's fault.
      error_ = QStringLiteral("数据目录 %1 不能写入（无法创建锁文件）。").arg(data_root_);
      return TResult::kFailed;
    }
    return AskRunningCopy().startsWith("shown") ? TResult::kShownByOtherCopy : TResult::kOtherCopyBusy;
  }
  server_ = std::make_unique<QLocalServer>();
  const QString name = ServerName(data_root_);
  QLocalServer::removeServer(name);  // a socket file left by a crash
  server_->listen(name);
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains("show")) {
          peer->write(window_ready_ ? "shown\n" : "busy\n");
          peer->flush();
          if (window_ready_) emit showRequested();
        }
        peer->disconnectFromServer();
      });
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
  return TResult::kFirst;
}

QByteArray TSingleInstance::AskRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(ServerName(data_root_));
  if (!socket.waitForConnected(kWaitMilliseconds)) return {};
  socket.write(kShowRequest);
  socket.flush();
  // An event loop rather than a blocking wait: the running copy may live in this very thread.
  QEventLoop loop;
  QTimer::singleShot(kWaitMilliseconds, &loop, &QEventLoop::quit);
  connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
  connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
  if (socket.bytesAvailable() == 0) loop.exec();
  const QByteArray answer = socket.readAll();
  socket.disconnectFromServer();
  return answer;
}

}  // namespace zidezo::app
