#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/CommandLine.h"

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One Corvida per user. The first instance holds a lock file and listens on a local socket,
// both in the user's runtime folder. A later start hands its project or image (or, without
// one, a request to come forward) to the running instance and ends; the running instance
// checks the file as its own command line would and reports it.
class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  // folder: where the lock and the socket live; empty means the user's runtime folder.
  explicit TSingleInstance(const QString& folder = {}, QObject* parent = nullptr);
  ~TSingleInstance() override;

  // Takes the lock and starts listening. False when another running instance holds the
  // lock; a lock left by an instance that no longer runs is taken over.
  bool Claim();
  bool IsPrimary() const { return m_primary; }

  // Hands the project or image of a command line to the running instance. False when no
  // running instance could be reached within timeoutMs.
  bool HandOver(const TCommandLine& commandLine, int timeoutMs = 5000);

  QString LockFileName() const;
  QString ServerName() const;

 signals:
  // A file another start handed over: a project or an image, the other one empty.
  void FileReceived(const QString& projectFile, const QString& imageFile);
  // Another start without a file: the window should come forward.
  void ActivationRequested();

 private:
  void AcceptConnections();
  void ReadMessage(QLocalSocket* socket);

  QString m_folder;
  bool m_primary = false;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
};
