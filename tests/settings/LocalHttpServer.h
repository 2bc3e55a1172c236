#pragma once

#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "startup/VersionCheck.h"

// A stand-in web server on 127.0.0.1: it answers every request with the status and body it
// is given (or never, to test the time-out) and records the request lines it saw.
namespace {

class TLocalHttpServer : public QObject {
 public:
  int Status = 200;
  QByteArray Body;
  bool Silent = false;
  QStringList RequestLines;
  QStringList Requests;

  TLocalHttpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 Port() const { return m_server.serverPort(); }
  QUrl Url(const QString& path = QStringLiteral("/version.txt")) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
  }

 private:
  void Read(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    const QString request = QString::fromLatin1(buffer);
    Requests << request;
    RequestLines << request.section(QStringLiteral("\r\n"), 0, 0);
    buffer.clear();
    if (Silent) return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(Status) +
                       " X\r\nContent-Length: " + QByteArray::number(Body.size()) +
                       "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + Body;
    socket->write(reply);
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace

// A version document as the version endpoint serves it.
inline QByteArray VersionDocument(const QString& version, const QStringList& lines = {}) {
  QByteArray doc = QByteArray(VersionCheck::DocumentMarker) + "\n";
  if (!version.isNull()) doc += "Version=" + version.toUtf8() + "\n";
  for (const QString& line : lines) doc += VersionCheck::Encipher(line).toLatin1() + "\n";
  return doc;
}
