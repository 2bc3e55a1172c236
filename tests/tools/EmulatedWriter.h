#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The emulated CD writer for tests: the real cdrdao run through the "cdrdao" wrapper of
// tests/tools (SG_IO answered by libfakesg, a fake sysfs tree for the drive scan). A test
// puts the wrapper's folder first on PATH, chooses the disc and reads back what was written.
class TEmulatedWriter {
 public:
  TEmulatedWriter();

  static QString Device() { return QStringLiteral("/dev/fakecd"); }
  static QString WrapperFolder();
  static QString Wrapper();
  // The drive scan needs the fake sysfs tree mounted in a private mount namespace (root,
  // unshare and a /sys mount that can be made private there); otherwise the reason.
  static QString ScanUnavailableReason();

  // Disc word: cdr-empty, cdrw-empty, cdrw-written, cdr-written, none.
  void SetDisc(const QString& word);
  QString Disc() const;
  // The written disc holds this raw BIN image (2352-byte sectors), its tracks where the cue
  // sheet's INDEX 01 lines put them: reads return the image's sectors.
  void ServeImage(const QString& bin, const QString& cue);
  // Extra switches (FAKESG_NOMMC, FAKESG_FAIL_CUE, FAKESG_CAPACITY, FAKESG_DENY, FAKESG_SYSFS).
  QMap<QString, QString> Switches;

  QString OutFile() const { return m_dir.filePath(QStringLiteral("written.bin")); }
  QByteArray Written() const;
  // The arguments of every cdrdao run so far, one line each (blank-separated).
  QStringList Runs() const;
  // One line per SCSI command the drive received ("a1 11 00 ... -> ok").
  QStringList Trace() const;
  void ClearWritten() const;

  // The environment of a child that must see the emulated writer.
  QProcessEnvironment Environment() const;
  // The same, applied to this process (commands run by the core inherit it); undone by the
  // destructor.
  void Apply();
  ~TEmulatedWriter();

 private:
  QTemporaryDir m_dir;
  QMap<QByteArray, QByteArray> m_saved;
  bool m_applied = false;
};

// Makes a Video CD image of the given MPEG files in folder with the real VCDImager: a BIN/CUE
// pair (vcd.bin, vcd.cue) and a cdrdao TOC set (vcdimg.toc and its .img files). Empty on
// success, else the reason.
QString MakeVcdImage(const QString& folder, const QStringList& mpegs);

// What the emulated writer captures for an image: 150 zero sectors of pre-gap, then every
// 2352-byte sector of the image without its 16-byte sync and header (2336 bytes each).
QByteArray ExpectedSectors(const QByteArray& rawImage);
// The raw sectors of a TOC image: its DATAFILE files in order, read from the TOC's folder.
QByteArray TocImageBytes(const QString& tocFile);
