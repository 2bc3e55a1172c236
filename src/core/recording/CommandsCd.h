#pragma once

#include <QStringList>
#include <memory>

#include "platform/OutputStaging.h"
#include "recording/CommandCd.h"

// --- parameter objects ----------------------------------------------------------------

struct TCdScanInfo : TCdrDaoParam {
  // The drive lines found: "/dev/sr0: VENDOR, MODEL , REV" (blanks tidied).
  QStringList DeviceLines;
  // cdrdao could not read the system's device list (it still exits 0).
  bool SysfsMissing = false;
};

// The parameters of a command that asks one drive, the writer or the reader.
struct TCdDriveParam : TCdrDaoParam {
  explicit TCdDriveParam(bool fromWriter = false) : FromWriter(fromWriter) {}
  bool FromWriter;
};

struct TCdDiskInfo : TCdDriveParam {
  bool NoDisc = false;
  bool Rewritable = false;
  bool Empty = false;
  // Set once cdrdao reported whether the disc is empty (Empty means something only then).
  bool Known = false;
  // Set once cdrdao reported whether the disc is a CD-RW.
  bool RewritableKnown = false;
};

// The parameters of a command that changes the disc in the writer (a blank, a write): what the
// tray does after it, and the disc information run before it, when there was one.
struct TCdDiscChangeParam : TCdrDaoParam {
  explicit TCdDiscChangeParam(bool eject) : Eject(eject) {}
  bool Eject;
  bool Reload = true;
  std::shared_ptr<TCdDiskInfo> DiscInfo;
};

struct TCdBlankInfo : TCdDiscChangeParam {
  TCdBlankInfo() : TCdDiscChangeParam(false) {}
  bool Minimal = true;
  bool Confirm = true;
  // In the burn sequence: blank only a CD-RW that is not empty, succeed at once otherwise.
  bool OnlyWhenNeeded = false;
};

struct TCdReadInfo : TCdDriveParam {
  bool NoRaw = false;
  QString DataFile;
  QString TocFile;
  // When set: a cue sheet for DataFile written after the read (the VideoCD tools read a
  // BIN image through its cue sheet).
  QString CueFile;
};

struct TCdUnlockInfo : TCdDriveParam {
  TCdUnlockInfo() : TCdDriveParam(true) {}
};

struct TCdWriteInfo : TCdDiscChangeParam {
  TCdWriteInfo() : TCdDiscChangeParam(true) {}
  QString ImageFile;  // full path of the .cue or .toc
  bool Simulate = true;
  bool AfterSimulation = false;
  bool Overburn = false;
  bool DeleteImages = false;
  bool DeleteXml = false;
  bool Force = false;
  // Filled after a successful real write that deleted its image: the files removed.
  QStringList DeletedFiles;
};

// --- commands -----------------------------------------------------------------------

// The bus scan: the drives the system lists ("/dev/sr0 : VENDOR, MODEL , REV").
class TCommandCdScan : public TCommandCd {
  Q_OBJECT
 public:
  static TOptions ScanOptions(TLogSink sink = {});
  TCommandCdScan(QObject* owner, std::shared_ptr<TCdScanInfo> info, TOptions options);
  QStringList GetParameters() override;
  void FilterLine(QString& line) override;
  QStringList MissingResult() override;
  // A scan line as cdrdao prints it on Linux, tidied; empty when the line lists no drive.
  static QString DriveLine(const QString& line);

 private:
  std::shared_ptr<TCdScanInfo> m_info;
};

class TCommandCdDiskInfo : public TCommandCd {
  Q_OBJECT
 public:
  // "Disc Info" in the burn sequence, "Disk Info" on the CD tools page.
  static TOptions DiscInfoOptions(bool burnSequence, TLogSink sink = {});
  TCommandCdDiskInfo(QObject* owner, std::shared_ptr<TCdDiskInfo> info,
                     std::shared_ptr<const TCdrDaoSettings> settings, TOptions options);
  QStringList GetParameters() override;
  void FilterLine(QString& line) override;
  // cdrdao ended well but did not tell both facts: nothing is invented.
  QStringList MissingResult() override;

 private:
  std::shared_ptr<TCdDiskInfo> m_info;
};

class TCommandCdBlank : public TCommandCd {
  Q_OBJECT
 public:
  static TOptions BlankOptions(TLogSink sink = {});
  TCommandCdBlank(QObject* owner, std::shared_ptr<TCdBlankInfo> info,
                  std::shared_ptr<const TCdrDaoSettings> settings, TOptions options);
  QStringList GetParameters() override;
  void Prepare(bool& ok) override;
  void FilterLine(QString& line) override;
  void OnSucceeded() override;

 private:
  std::shared_ptr<TCdBlankInfo> m_info;
};

class TCommandCdRead : public TCommandCd {
  Q_OBJECT
 public:
  static TOptions ReadOptions(TLogSink sink = {});
  TCommandCdRead(QObject* owner, std::shared_ptr<TCdReadInfo> info,
                 std::shared_ptr<const TCdrDaoSettings> settings, TOptions options);
  QStringList GetParameters() override;
  void Prepare(bool& ok) override;
  void FilterLine(QString& line) override;
  void OnSucceeded() override;
  void OnFailed() override;
  void OnCancelled() override;
  std::function<void()> CleanupAfterStop() override;
  QString GetWorkingDirectory() override;
  // Both files there, the data file of the size its table of contents gives.
  QStringList MissingResult() override;

  // The bytes a cdrdao table of contents gives its data file (the largest offset plus
  // length of the tracks stored in it; the file named as the toc's folder resolves it);
  // -1 when it names no data of that file.
  static qint64 TocDataSize(const QByteArray& toc, const QString& tocFolder,
                            const QString& dataFile);
  // A cue sheet for the data file of a cdrdao toc (one file, 2352- or 2336-byte sectors);
  // empty when the toc does not describe it so.
  static QByteArray CueSheet(const QByteArray& toc, const QString& tocFolder,
                             const QString& dataFile);

 private:
  std::shared_ptr<TCdReadInfo> m_info;
  // cdrdao writes the image beside its place; it replaces files of its names only when whole,
  // and a failed read removes only what it wrote.
  TOutputStaging m_staging;
  int m_lengthSeconds = 0;
  QString m_lengthText;
};

class TCommandCdUnlock : public TCommandCd {
  Q_OBJECT
 public:
  static TOptions UnlockOptions(bool fromWriter, TLogSink sink = {});
  TCommandCdUnlock(QObject* owner, std::shared_ptr<TCdUnlockInfo> info,
                   std::shared_ptr<const TCdrDaoSettings> settings, TOptions options);
  QStringList GetParameters() override;
  void OnSucceeded() override;

 private:
  std::shared_ptr<TCdUnlockInfo> m_info;
};

// Writes a CUE or TOC image, or simulates the write.
class TCommandCdWrite : public TCommandCd {
  Q_OBJECT
 public:
  static TOptions WriteOptions(bool simulate, TLogSink sink = {});
  TCommandCdWrite(QObject* owner, std::shared_ptr<TCdWriteInfo> info,
                  std::shared_ptr<const TCdrDaoSettings> settings, TOptions options);
  QStringList GetParameters() override;
  void Prepare(bool& ok) override;
  void FilterLine(QString& line) override;
  void OnSucceeded() override;
  // cdrdao ended well but never said the write (or the simulation) finished.
  QStringList MissingResult() override;
  // A write that stopped halfway (a disc taken out, a drive gone, cdrdao ended by a signal):
  // one clear message, the drive unlocked, the image kept.
  void OnFailed() override;
  QString GetWorkingDirectory() override;

  // The files a cue sheet or a cdrdao toc names (FILE / DATAFILE / FILE lines), full paths
  // resolved from the image's folder, the image itself first. Bounded: a file of more than
  // 1 MiB names nothing.
  static QStringList ImageFiles(const QString& imageFile);
  // Counts successful real burns per writer configuration (CdWriterConf / CdWriterInfo).
  static void CountSuccess(TSettings* settings, const QString& confName, const QString& infoName,
                           const QString& prefix, const QString& identity);

 private:
  std::shared_ptr<TCdWriteInfo> m_info;
  bool m_writing = false;
  bool m_finished = false;
  bool m_overflow = false;
};
