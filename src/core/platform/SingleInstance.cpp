#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include "platform/StartupTrace.h"

namespace {
constexpr quint32 kMagic = 0x43525644;  // "CRVD"
constexpr qint64 kMaxMessage = 64 * 1024;
constexpr char kAck = '\x01';
}  // namespace

TSingleInstance::TSingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder) {
  if (m_folder.isEmpty())
    m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (m_folder.isEmpty()) m_folder = QDir::tempPath();
}

TSingleInstance::~TSingleInstance() {
  if (m_server) m_server->close();
}

QString TSingleInstance::LockFileName() const {
  return QDir(m_folder).filePath(QStringLiteral("Corvida.lock"));
}

QString TSingleInstance::ServerName() const {
  return QDir(m_folder).filePath(QStringLiteral("Corvida.socket"));
}

bool TSingleInstance::Claim() {
  QDir().mkpath(m_folder);
  m_lock = std::make_unique<QLockFile>(LockFileName());
  // Only a lock whose process is gone is stale, however old it is.
  m_lock->setStaleLockTime(0);
  if (!m_lock->tryLock(0)) {
    if (m_lock->error() == QLockFile::LockFailedError) return false;
    // A lock that cannot be written at all cannot guard anything: run unguarded.
    Trace(QStringLiteral("Single instance: the lock file cannot be written"));
  }
  m_primary = true;
  QLocalServer::removeServer(ServerName());
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
  if (!m_server->listen(ServerName()))
    Trace(QStringLiteral("Single instance: cannot listen: ") + m_server->errorString());
  return true;
}

void TSingleInstance::AcceptConnections() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessage(socket); });
    if (socket->bytesAvailable() > 0) ReadMessage(socket);
  }
}

void TSingleInstance::ReadMessage(QLocalSocket* socket) {
  QDataStream in(socket);
  in.setVersion(QDataStream::Qt_6_4);
  in.startTransaction();
  quint32 magic = 0;
  QString path;
  in >> magic >> path;
  if (!in.commitTransaction()) {
    if (socket->bytesAvailable() > kMaxMessage) socket->abort();
    return;
  }
  if (magic != kMagic) {
    socket->abort();
    return;
  }
  socket->write(&kAck, 1);
  socket->flush();
  socket->disconnectFromServer();
  if (path.isEmpty()) {
    Trace(QStringLiteral("Another start asked to come forward"));
    emit ActivationRequested();
    return;
  }
  // The running instance applies the rules of its own command line.
  const TCommandLine received = ParseCommandLine({path});
  Trace(QStringLiteral("Another start handed over: ") + path);
  if (!received.PendingProjectFile.isEmpty() || !received.PendingImageFile.isEmpty())
    emit FileReceived(received.PendingProjectFile, received.PendingImageFile);
}

bool TSingleInstance::HandOver(const TCommandLine& commandLine, int timeoutMs) {
  const QString path = !commandLine.PendingProjectFile.isEmpty() ? commandLine.PendingProjectFile
                                                                 : commandLine.PendingImageFile;
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The running instance may be between taking the lock and listening.
  for (;;) {
    socket.connectToServer(ServerName());
    if (socket.waitForConnected(int(qBound(qint64(1), deadline.remainingTime(), qint64(500)))))
      break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(100);
  }
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  out << kMagic << path;
  socket.write(message);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) return false;
  }
  // A busy instance (in the middle of its own start-up) reads the message later: once
  // written, it waits in the socket for it.
  if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) socket.read(1);
  return true;
}
// The meta-object code is compiled here rather than with the rest of the core: a program
// links it, and the Qt libraries it needs, only when it uses this class.
#include "moc_SingleInstance.cpp"
