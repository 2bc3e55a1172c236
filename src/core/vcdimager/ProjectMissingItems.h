#pragma once

#include <QStringList>

struct TProjectDocument;

// What became of the MPEG files a project names but that are no longer where it says.
struct TMissingItemsOutcome {
  // Old path -> the file the user picked instead (or that was found beside a picked one).
  QList<QPair<QString, QString>> Located;
  // Files the user chose to leave out of the project.
  QStringList Removed;
  // The user stopped the opening: the document must not be loaded.
  bool Cancelled = false;
  // The project as loaded differs from its file: the window marks it changed.
  bool Changed() const { return !Located.isEmpty() || !Removed.isEmpty(); }
};

// Before a read project is restored, every MPEG file it names that is gone is shown to the
// user, who chooses to locate it (pick its new place) or to remove it from the project;
// nothing is dropped without the user's word. A file picked for one item makes the other
// missing files of the same folder be looked for in the picked file's folder first (a moved
// folder is located once). The document is changed in place; the stock video is never asked
// about. Asks through the user interface only; without anyone to answer, the opening stops.
TMissingItemsOutcome ResolveMissingItems(TProjectDocument& doc);
