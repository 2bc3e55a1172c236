#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// cdrdao needs a driver for every drive, and a wrong one may seem to work and still make
// unreadable discs: the driver is chosen from the drive's vendor and model in three tables
// (two compiled in, then the file tables: Debian's /usr/share/cdrdao/drivers and the user's
// $HOME/.cdrdao-drivers, cdrdao's own "R|vendor|model|driver|options" format), and the
// driver the user picks by hand is remembered per drive and role.
struct TDriverEntry {
  // "W:VENDOR, MODEL" or "R:VENDOR, MODEL", upper case.
  QString Probe;
  // Upper case ("GENERIC-MMC").
  QString Driver;
  // The driver options the table gives the drive (cdrdao's OPT_ flags).
  quint32 Options = 0;
};

class TDriverDatabase {
 public:
  // The compiled tables and the file tables found on this system.
  static TDriverDatabase& Instance();
  // Builds the tables from the compiled rows and the given files (missing files are skipped).
  explicit TDriverDatabase(const QStringList& files = DefaultFiles());
  static QStringList DefaultFiles();

  // Reads one file table (bounded: at most 1 MiB and 20000 entries; bad lines are skipped).
  static QList<TDriverEntry> ReadTable(const QString& fileName);
  static QList<TDriverEntry> ParseTable(const QByteArray& text);
  // One line of a file table; false when it is no entry.
  static bool ParseLine(const QString& line, TDriverEntry& entry);
  // The value of a driver option name ("OPT_MMC_NO_SUBCHAN"), 0 when unknown.
  static quint32 OptionValue(const QString& name);

  // "VENDOR, MODEL" from a scan line "/dev/sr0: VENDOR, MODEL , REV"; empty when the line
  // names no drive.
  static QString DriveKey(const QString& deviceLine);

  // The driver of a key in the writer or reader entries (exact first, then without the
  // key's last character), empty when none.
  QString FindWriterDriver(const QString& key) const;
  QString FindReaderDriver(const QString& key) const;
  bool IsKnownWriter(const QString& key) const { return !FindWriterDriver(key).isEmpty(); }
  bool IsKnownReader(const QString& key) const { return !FindReaderDriver(key).isEmpty(); }
  // Never empty: "GENERIC-MMC" for a drive no table lists.
  QString DriverForDrive(const QString& deviceLine, bool preferWriter) const;
  // The table options of the drive for that driver (0 when the tables give none).
  quint32 DriverOptions(const QString& deviceLine, const QString& driver) const;

  // The driver the user chose for a drive (the other role's choice when this one has none).
  static QString RememberedDriver(const QString& deviceLine, bool isWriter);
  static void RememberDriver(const QString& deviceLine, const QString& driver, bool isWriter);

  // The driver argument for cdrdao: "generic-mmc" or "generic-mmc:0x00000020" when the
  // tables give the drive options; burnProofOff adds the generic-mmc flag 0x40.
  QString DriverArgument(const QString& deviceLine, const QString& driver, bool burnProofOff) const;

  const QList<TDriverEntry>& FileTable() const { return m_file; }

 private:
  QString Find(const QString& probe, bool* exact) const;
  QString FindRole(const QString& key, const QString& role) const;

  QList<TDriverEntry> m_corvida;
  QList<TDriverEntry> m_internal;
  QList<TDriverEntry> m_file;
};
