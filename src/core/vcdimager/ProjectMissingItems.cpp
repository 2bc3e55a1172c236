/*
 * Before a read project is restored, finds the files its items name that are no longer there and
 * asks the user about each one, once per path: locate it or remove it from the project. A file
 * picked in a new folder makes that folder the first guess for the other missing files of the same
 * old folder, and a file found there is taken without asking. The items are then rewritten with
 * the new paths or dropped, and the outcome lists what was removed and located, or says that the
 * user cancelled.
 */
#include "vcdimager/ProjectMissingItems.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "base/TextHelpers.h"
#include "exec/UserInterface.h"
#include "settings/Translate.h"
#include "vcdimager/ProjectFile.h"

namespace {

// The deepest folder of a path that still exists: where a file dialog for it starts.
QString NearestExistingFolder(const QString& path) {
  // Climbs from the file's own folder until one exists; when even the root is missing (a drive
  // that is gone), the home folder is used.
  QDir dir = QFileInfo(path).absoluteDir();
  while (!dir.exists() && !dir.isRoot()) {
    if (!dir.cdUp()) break;
  }
  return dir.exists() ? dir.absolutePath() : QDir::homePath();
}

enum class TAnswer { Locate, Remove, Cancel };

TAnswer AskAboutMissing(const QString& src, int index, int count) {
  TDialogRequest request;
  request.Kind = TMsgKind::Warning;
  QString text = FormatS(Tr(QStringLiteral("The MPEG file %s of this project is missing.")),
                         Quoted(QDir::toNativeSeparators(src)));
  // With several missing files the count is shown, e.g. " (2/5)" for the second of five.
  if (count > 1) text += QStringLiteral(" (%1/%2)").arg(index).arg(count);
  request.Text =
      QStringLiteral("\r") + text + QStringLiteral("\r\r") +
      Tr(QStringLiteral("Locate it (choose where it is now), or remove it from the project?")) +
      QStringLiteral("\r");
  // Yes and No are shown as "Locate..." and "Remove" through ButtonTexts below.
  request.Buttons = TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel;
  // Without an answer nothing is removed: the opening stops and the file stays as it was.
  request.DefaultButton = TMsgButton::Cancel;
  request.ButtonTexts = {{TMsgButton::Yes, Tr(QStringLiteral("Locate..."))},
                         {TMsgButton::No, Tr(QStringLiteral("Remove"))}};
  switch (UserInterface().ShowDialog(request).Button) {
    case TMsgButton::Yes: return TAnswer::Locate;
    case TMsgButton::No: return TAnswer::Remove;
    default: return TAnswer::Cancel;
  }
}

}  // namespace

TMissingItemsOutcome ResolveMissingItems(TProjectDocument& doc) {
  TMissingItemsOutcome outcome;
  // The same file may stand for several items: it is asked about once.
  QStringList missing;
  // Pos 0 is the stock video, which has no source file to look for.
  for (const TProjectItem& item : doc.Items)
    if (item.Pos > 0 && !QFileInfo(item.Src).isFile() && !missing.contains(item.Src))
      missing << item.Src;
  if (missing.isEmpty()) return outcome;

  QHash<QString, QString> newPlace;     // old path -> new path
  QHash<QString, QString> movedFolder;  // old folder -> the folder a picked file was in
  QSet<QString> removed;
  for (int i = 0; i < missing.size(); ++i) {
    const QString& src = missing[i];
    const QFileInfo old(src);
    // After /old/a.mpg was picked at /new/a.mpg, /old/b.mpg is tried as /new/b.mpg before the user
    // is asked.
    const QString guess = movedFolder.value(old.absolutePath());
    if (!guess.isEmpty() && QFileInfo(guess + QLatin1Char('/') + old.fileName()).isFile()) {
      newPlace.insert(src, guess + QLatin1Char('/') + old.fileName());
      continue;
    }
    bool decided = false;
    while (!decided) {
      switch (AskAboutMissing(src, i + 1, static_cast<int>(missing.size()))) {
        // Returns before doc.Items is touched, so the document stays as it was read.
        case TAnswer::Cancel: outcome.Cancelled = true; return outcome;
        case TAnswer::Remove:
          removed.insert(src);
          decided = true;
          break;
        case TAnswer::Locate: {
          const QString picked = UserInterface().ChooseExistingFile(
              FormatS(Tr(QStringLiteral("Where is %s now?")), Quoted(old.fileName())),
              NearestExistingFolder(src),
              Tr(QStringLiteral("MPEG files")) +
                  QStringLiteral(" (*.mpg *.mpeg *.m1p *.m2p *.mmd);;") +
                  Tr(QStringLiteral("All files")) + QStringLiteral(" (*)"));
          // A cancelled pick asks the question again.
          if (picked.isEmpty() || !QFileInfo(picked).isFile()) break;
          const QString absolute = QFileInfo(picked).absoluteFilePath();
          newPlace.insert(src, absolute);
          // A later pick from the same old folder replaces this guess.
          movedFolder.insert(old.absolutePath(), QFileInfo(absolute).absolutePath());
          decided = true;
          break;
        }
      }
    }
  }

  QList<TProjectItem> kept;
  // Each item is copied so its Src can change; every item that shares a path gets the same answer.
  for (TProjectItem item : doc.Items) {
    if (removed.contains(item.Src)) continue;
    if (const auto it = newPlace.constFind(item.Src); it != newPlace.cend()) item.Src = *it;
    kept << item;
  }
  doc.Items = kept;
  // Listed in the order the files were found missing; files found by a folder guess count as
  // located.
  for (const QString& src : missing) {
    if (removed.contains(src))
      outcome.Removed << src;
    else if (newPlace.contains(src))
      outcome.Located << qMakePair(src, newPlace.value(src));
  }
  return outcome;
}
