#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "model/VcdProperties.h"

class TMpegFile;
class TMpegFiles;
class TIsoTree;

// Project files (".cpj"): the project options and the full VideoCD description of a project
// in project mode, lines separated by CR LF, followed by an integrity line
// "<!-- integrity XXXXXXXX -->" whose value is the CRC-32 of the first 65536 bytes of the
// lines before it. A file whose integrity value is missing or wrong has been edited by hand
// and is not loaded.
namespace ProjectFile {

inline const QString Extension = QStringLiteral("cpj");

// The largest project file the reader takes, and so the largest a save writes: far above any
// project a disc can hold (900 ISO files make 80 KB; the most items, chapters and custom
// keys a disc allows stay below 8 MB), far below what a 1 GB file costs.
inline constexpr qint64 MaxFileBytes = qint64(16) << 20;

// The integrity line of a text made of these lines.
QString IntegrityLine(const QStringList& lines);
// Checks and removes the integrity line: searched from the last line backwards, its value
// must equal the integrity value of the lines that remain. False when there is none or it does
// not match (the lines are then left as they were).
bool TakeIntegrity(QStringList& lines);
// Splits a file's text into lines at CR LF, LF or CR; a final line break adds no line.
QStringList SplitLines(const QString& text);

// What a project save writes for a disc: its options (normalised), its items and ISO tree,
// the stock video of a disc of stills and audio only, the empty SEGMENT folder when it must
// be present, and the output base of an expert project (empty otherwise).
TVcdProperties Snapshot(const TDiscOptions& options, TMpegFiles* files,
                        const QString& outputBaseName, const QString& madeWithText);

// The whole project text: the project description and its integrity line.
QStringList ProjectLines(TVcdProperties& properties);
// Writes the project file atomically: on any failure the previous file stays as it was and
// `error` says why. A text larger than the reader takes is not written at all: a save that
// could never be opened again is refused, saying how large it would be.
// `stamp` receives the stamp of the text written.
bool SaveProject(const QString& fileName, TVcdProperties& properties, QString* error = nullptr,
                 QByteArray* stamp = nullptr);

// Why a name cannot be a project file's, or empty: a save writes a temporary file beside it
// whose name is 7 bytes longer (and takes a lock of 5 more), so the name must leave room for
// that within the limits of its folder's file system. Checked before any work starts.
QString NameRefusal(const QString& fileName);

// What tells one content of a project file from another (a hash of its bytes): a save
// compares the stamp of the file it read with the file's stamp then, so that it notices a
// change another program made meanwhile.
QByteArray Stamp(const QByteArray& bytes);
// The stamp of the file now on the disk; empty when there is none (or it cannot be read).
QByteArray CurrentStamp(const QString& fileName);
// Whether the file on the disk is no longer the one whose stamp is given: another program
// changed or replaced it. A file that is gone, or an empty stamp, is no change.
bool ChangedSince(const QString& fileName, const QByteArray& stamp);

}  // namespace ProjectFile

// Why a project file, or one of its items, cannot be loaded. Carried as a value.
class ELoadProjectError {
 public:
  ELoadProjectError() = default;
  explicit ELoadProjectError(QString message) : m_message(std::move(message)) {}
  const QString& Message() const { return m_message; }

 private:
  QString m_message;
};

// The content of a project file, read but not yet applied.
struct TProjectLink {
  bool Present = false;
  QString Ref;
  bool IsAuto = false;
  bool Itself = false;
};

struct TProjectKey {
  QString Ref;  // empty: a key without action
  bool Itself = false;
};

struct TProjectSelection {
  QString Id;
  bool Keys = false;
  bool HasBsn = false;
  int Bsn = 0;
  bool BsnDefault = false;
  TProjectLink Prev, Next, Return, Default, Timeout;
  bool HasWait = false;
  int Wait = 0;
  bool WaitIsAuto = false;
  int LoopCount = 1;
  bool LoopImmediate = true;
  QString PlayItem;
  QList<TProjectKey> Selects;
};

struct TProjectEntry {
  QString Id;
  QString Seconds;  // "65.040"
};

struct TProjectItem {
  bool IsSequence = true;
  QString Src;
  QString Id;
  int Pos = 0;  // 1-based position in the project; 0 for the stock video
  QString Crc;
  qint64 Size = -1;
  QList<TProjectEntry> Entries;
  // A project file names the very file (size and fingerprint); an imported description does
  // not, and its files are taken as they are found.
  bool CheckFingerprint = true;
};

struct TProjectFsNode {
  bool IsFolder = false;
  QString Name;
  // The name the user gave, when it is neither the disc name nor the source file's name.
  QString LongName;
  QString Src;
  bool Mixed = false;
  QList<TProjectFsNode> Children;
};

struct TProjectDocument {
  // Options, disc type, album, volume and PVD values; references stay empty.
  TVcdProperties Properties;
  bool OnlySegments = false;
  QList<TProjectItem> Items;  // in file order
  QList<TProjectFsNode> FileSystem;
  QList<TProjectSelection> Selections;
  // The stamp of the bytes read (ProjectFile::Stamp); empty for a document not read from a
  // project file.
  QByteArray FileStamp;
};

// Reads a project file: its integrity, its format ("1.2") and every value. Nothing of the
// running project is touched.
std::optional<ELoadProjectError> ReadProjectFile(const QString& fileName, TProjectDocument& doc);
// The same from the file's lines (the integrity line included).
std::optional<ELoadProjectError> ParseProjectLines(QStringList lines, const QString& fileName,
                                                   TProjectDocument& doc);

// The MPEG files of a read project in the order they are restored (the stock video left out):
// a caller that analyses asynchronously can analyse these first and answer the analyser below
// from its results.
QStringList ProjectItemFiles(const TProjectDocument& doc);

// Analyses the file of a new item (the MPEG analysis, or its cache) and fills the item;
// returns false with the message to show when the file is refused.
using TProjectItemAnalyser = std::function<bool(TMpegFile& item, QString& refusal)>;

struct TProjectLoadTarget {
  // The empty item list that receives the items.
  TMpegFiles* MpegFiles = nullptr;
  // Optional: the tree that receives the user's folders and files (its built-in folders are
  // rebuilt by the ISO files page).
  TIsoTree* IsoTree = nullptr;
  // Receives the project's options and disc values; the rest is left as it is.
  TVcdProperties* Properties = nullptr;
  TProjectItemAnalyser Analyser;
};

struct TProjectLoadResult {
  // The file was refused as a whole (unreadable, modified by hand, unknown format).
  std::optional<ELoadProjectError> Error;
  // The user chose not to go on after an item was refused; the item list is left empty.
  bool Aborted = false;
  // Items that were refused (each shown in an error box).
  int ItemsRefused = 0;
  // The file asked for the stock video of a disc of stills and audio only.
  bool OnlySegments = false;
  bool Loaded() const { return !Error && !Aborted; }
};

// Loads a project into an empty item list: the values into the properties, each item through
// a fresh analysis in position order with the restore checks (size, fingerprint, kind,
// unique ids, chapters), the PlayBack Control links by selection id, and the user's ISO files.
// A refused item is shown in an error box and left out; the user is asked whether to go on.
TProjectLoadResult LoadProject(const QString& fileName, const TProjectLoadTarget& target);
// The same from a read document.
TProjectLoadResult RestoreProject(const TProjectDocument& doc, const TProjectLoadTarget& target);
