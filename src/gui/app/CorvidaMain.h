#pragma once

#include <QObject>
#include <QString>

class QApplication;

// The project or image to open once start-up is complete and the program is idle: the one
// of the command line, replaced by any file a later start hands over. The main window opens
// it (and clears it) when no run is active.
class TCorvidaStartup : public QObject {
  Q_OBJECT

 public:
  explicit TCorvidaStartup(QObject* parent = nullptr);

  QString PendingProjectFile;
  QString PendingImageFile;

  // A project drops an image given with it.
  void SetPending(const QString& projectFile, const QString& imageFile);
  // A file handed over by another start.
  void Receive(const QString& projectFile, const QString& imageFile);

 signals:
  void PendingFileReceived(const QString& projectFile, const QString& imageFile);
};

// Start-up up to the running event loop: the single-instance guard, the splash, the start-up
// checks, the windows. Returns the program's exit code: 0, or 1 when start-up had to end.
int RunCorvida(QApplication& app);
