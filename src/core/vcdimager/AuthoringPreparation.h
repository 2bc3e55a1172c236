#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "model/MpegFiles.h"
#include "model/VcdProperties.h"
#include "platform/OverwriteConfirmation.h"

// What the window's controls and pages hold when "Go" is pressed (corvida-cli fills the same
// from its options and the project file): the disc's options and what the run adds to them.
struct TAuthoringInput : TDiscOptions {
  bool XmlComments = true;
  bool LogVerbose = false;
  int ImagerVariant = 1;
  QString MadeWithText;

  // What follows the image build.
  bool SimulateEnabled = false;
  bool SimulateTicked = true;
  bool BurnEnabled = false;
  bool BurnTicked = false;
  int Copies = 1;
  // Expert settings "Delete CD image files / XML file if burn successful".
  bool DeleteImagesSetting = true;
  bool DeleteXmlSetting = true;

  // Outside expert mode each run draws a fresh temporary name in this folder ("LastTempFolder",
  // with a trailing "/"). corvida-cli names its output itself and turns this off.
  bool UseTemporaryName = true;
  QString TempFolder;

  // The sectors of the user's own files in the ISO 9660 part.
  qint64 UserIsoSectors = 0;

  // Captions named by the 99-minute message.
  QString Option2336Caption =
      QStringLiteral("Use 2336 bytes sectors for CD Image (instead of 2352)");
  QString ImageTypeGroupCaption = QStringLiteral(" Type of CD Image ");
};

// The checks before an authoring run and the preparation of its output files. Every refusal
// shows exactly one error box through the user interface (none when the user cancelled a
// dialog) and starts nothing.
class TAuthoringPreparation {
 public:
  TAuthoringPreparation();
  ~TAuthoringPreparation();

  // The output file box: the current name, and the last name that passed the check with
  // whether overwriting it was confirmed.
  QString OutputName;
  TConfirmedOutputName Checked;

  // Dialogs only the window offers. BrowseOutput: the output browse dialog (returns the
  // chosen name, already checked, or empty when cancelled). ConfirmOverwrite: the save
  // dialog that confirms overwriting an existing file (returns the name chosen, or empty).
  // Without them an existing file is overwritten (corvida-cli asks on its own terms).
  std::function<QString(const QString& current, const QString& extension)> BrowseOutput;
  std::function<QString(const QString& existing, const QString& extension)> ConfirmOverwrite;
  // Free bytes for a path, nothing when they cannot be read; the default asks the file
  // system holding the path (FreeSpace::FreeBytes).
  std::function<std::optional<qint64>(const QString& path)> FreeBytes;
  // The run's log (lines of the log protocol): notes of the checks that do not refuse, such
  // as a free space that cannot be read.
  std::function<void(const QString& line)> Log;

  // Results of the last preparation.
  bool Simulate = false;
  bool Burn = false;
  int Copies = 1;
  bool DeleteImages = true;
  bool DeleteXml = true;
  QString Extension;
  TDiscSize DiscSize;
  qint64 FreeSpaceKB = 0;
  qint64 FreeSpaceMB = 0;
  // False when the last reading failed (FreeSpaceKB and FreeSpaceMB are then 0): the disk
  // space check is skipped with a note in the log.
  bool FreeSpaceKnown = true;

  // Builds and checks the snapshot of the disc; none when refused.
  std::unique_ptr<TVcdProperties> Prepare(TMpegFiles& files, const TAuthoringInput& input);

  // A name as typed or pasted, trimmed: a double quote is a character of a Linux file name, so
  // only a pair around the whole name (a pasted path) is taken off.
  static QString Unquoted(const QString& name);
  // The output-name check (shared with project file names): the checked full name, or empty
  // when refused (a box was shown) or cancelled.
  QString CheckOutputName(const QString& name, const QString& extension, bool askOverwrite = true);
  // Makes sure an output file can be written: an existing one must be a writable file (it is
  // not touched: the run replaces it once its successor is complete), and a file can be made
  // in its folder. Shows the box and returns false when not.
  static bool PrepareOutputFile(const QString& path);
  // The "Unable to create" box for an output, with the system's reason when there is one.
  static void ShowUnableToCreate(const QString& path, const QString& reason = {});
  // Free space of the output's file system; 0 bytes is 0 (a full disk must fail the check),
  // a reading that fails is unknown.
  void RefreshFreeSpace();
  // Copies the options of the controls and pages into a snapshot (TVcdProperties::SetOptions)
  // with what the run adds to them. No check is made. Kept until the window is moved to
  // ProjectFile::Snapshot for its project save.
  static void FillOptions(const TAuthoringInput& input, TVcdProperties& properties);
  // The disc options of an input (the window's volume label box taken into account).
  static TDiscOptions DiscOptionsOf(const TAuthoringInput& input);
  // The disc size estimate for a project and its options.
  static TDiscSize Estimate(const TMpegFiles& files, const TAuthoringInput& input);

 private:
  bool CheckDisc(TMpegFiles& files, const TAuthoringInput& input, TVcdProperties& p);
  bool PrepareOutputs(const TAuthoringInput& input, TVcdProperties& p);
  bool CheckDiskSpace(const TAuthoringInput& input);
  QString DrawTemporaryName(const QString& folder) const;
};

// Shows an authoring refusal: an error box with CR + the message.
void ShowAuthoringError(const QString& message);
