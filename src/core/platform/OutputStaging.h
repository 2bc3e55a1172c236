#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A run's outputs are first written into a hidden folder of its own inside their destination
// folder (one file system, so a rename moves them), under their final names, and only moved
// into place once they are complete. A failed, cancelled or killed run therefore never touches
// a file the user already had under one of those names: the staging folder, which holds only
// what the run wrote, is removed instead.
class TOutputStaging {
 public:
  TOutputStaging() = default;
  TOutputStaging(const TOutputStaging&) = delete;
  TOutputStaging& operator=(const TOutputStaging&) = delete;
  // A staging folder left active is removed.
  ~TOutputStaging();

  // Makes a new staging folder in `destination` (an existing folder). False, with the
  // system's reason in `error`, when it cannot be made.
  bool Begin(const QString& destination, QString* error = nullptr);
  bool IsActive() const { return !m_folder.isEmpty(); }
  // The staging folder, with no trailing slash; empty when not active.
  const QString& Folder() const { return m_folder; }
  const QString& Destination() const { return m_destination; }
  // Where the run writes the file whose final path is `finalPath` (a file of the destination
  // folder): the same name in the staging folder. `finalPath` itself when not active.
  QString Staged(const QString& finalPath) const;
  // The names of the files the run wrote so far, in name order.
  QStringList StagedNames() const;
  // The final paths that a commit would put in place of existing files (or links).
  QStringList WouldReplace() const;
  // In a staged text file that names other files by their path (a cue sheet, a table of
  // contents, a description's comment), the staging folder becomes the destination, so
  // that it names them where they will be. False when it cannot be rewritten.
  bool RewriteNames(const QString& stagedFile) const;
  // Moves every staged file to its final place, replacing what is there: first the names of
  // `first` (in that order), then the others; a table of contents that names data files is
  // moved after them. Then removes the staging folder. False, with the reason, when a move
  // fails (the files not moved yet are removed with the folder).
  bool Commit(const QStringList& first = {}, QString* error = nullptr);
  // Removes the staging folder and everything in it.
  void Discard();

  // Removes a staging folder by its path: for clean-ups that run after the owner is gone. Only
  // a folder of the staging form is removed.
  static void RemoveFolder(const QString& folder);
  // A clean-up that removes the current staging folder whenever it is called.
  std::function<void()> Remover() const;
  // Whether a name is that of a staging folder (a listing leaves them out).
  static bool IsStagingName(const QString& fileName);

 private:
  QString m_folder;
  QString m_destination;
};

// Replacing existing outputs: the question is asked once for every existing file of a run,
// before anything is written. True when none exists or the user said yes (corvida-cli: a
// terminal's answer, or --yes). `existing` are full paths.
bool ConfirmReplacing(const QStringList& existing);
// The existing files (or links) among `paths`.
QStringList ExistingFiles(const QStringList& paths);
