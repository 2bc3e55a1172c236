#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "model/VcdProperties.h"
#include "vcdimager/ProjectFile.h"

struct TMinfoParam;
struct TCliContext;

// A project as the window opens it: read, every item analysed again (from the analysis cache
// when it is current) and checked against the file, the user's ISO files in the tree with the
// generated folders of its disc type. The commands that change a project open it, change it
// and save it back.
struct TCliOpenProject {
  QString Path;  // absolute
  TProjectDocument Document;
  TMpegFiles Items;
  TIsoTree Tree;
  // The project's options and values as restored.
  TVcdProperties Properties;
  // Held from the reading to the end of a command that changes the project: another
  // corvida-cli waits its turn rather than saving over this one's change.
  std::unique_ptr<QLockFile> Lock;
};

// What the project commands share: the generated part of the disc's file tree for a disc's
// options, the program's "Made with" text, and the plain reason of a refused analysis.
namespace CliProject {

// The options the generated folders of the file tree depend on, from a disc's values.
TIsoDiscOptions DiscOptions(const TDiscOptions& options);
// "Corvida v" + the version.
QString MadeWithText();
// Why an analysis gave no item, in plain words naming the file: its failure text, the size
// refusal, or what the file-name checks refused without a word (a missing file, a name
// without an MPEG extension).
QString RefusalText(const TMinfoParam& param);
// Opens a project into `project`; on a refusal shows why and returns false. A project whose
// MPEG files cannot all be restored is refused: `notDone` says what the command does not do
// then ("was not authored"). A command that will change the project (`forChange`) first takes
// the project's lock ("NAME.lock" beside it), waiting while another program holds it.
bool Open(const QString& path, TCliContext& context, TCliOpenProject& project,
          const QString& notDone, bool forChange = true);
// Takes the lock of a project file for a change; false (with the reason shown) when it cannot
// be had, or a signal came while waiting for it.
std::unique_ptr<QLockFile> LockProject(const QString& path);
// The generated folders of the tree again, for the project's current options.
void RebuildFolders(TCliOpenProject& project);
// Saves the project under its own name, as the window's Save does; false (with the reason
// shown) when the file cannot be written, or when another program changed it since it was
// read (its change is kept, nothing is saved).
bool Save(TCliOpenProject& project);

// Whether SIGINT or SIGTERM came (the pending ones read first): a command that was
// interrupted saves nothing.
bool Interrupted();

// Prints an error on standard error ("error: " + the text) and returns the failure code.
int Fail(const QString& text);

}  // namespace CliProject
