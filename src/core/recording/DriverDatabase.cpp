/*
 * Chooses the cdrdao driver for a drive and builds cdrdao's driver argument. Compiled rows and
 * file-table lines (cdrdao's "R|vendor|model|driver|options" format) become upper-case entries
 * keyed "W:VENDOR, MODEL" or "R:VENDOR, MODEL". DriveKey turns a scan line into the "VENDOR,
 * MODEL" part. Find searches the program's rows, then the mirror of cdrdao's table, then the file
 * tables, and the first match wins. DriverForDrive falls back to the other role and then to
 * GENERIC-MMC, and DriverArgument adds the file tables' option flags. A driver chosen by hand is
 * stored per drive and role through the registry helpers.
 */
#include "recording/DriverDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/UsefulRegistry.h"

namespace {

const char* const kRegistryKey = "Software\\Orrery.Works\\Corvida";

// A compiled row: Probe already carries its "W:" or "R:" role, and since Find takes the first
// match, the order of rows in each array decides between rows with the same probe.
struct TRow {
  const char* Probe;
  const char* Driver;
};

// Drives whose driver the program knows better than cdrdao's table.
const TRow kCorvidaRows[] = {
    {"W:, 16X52X24X52COMBO", "GENERIC-MMC"},    {"W:, 48X12X50 CD-RW", "GENERIC-MMC"},
    {"W:, 48X12X50 CD-RW", "GENERIC-MMC-RAW"},  {"W:RICOH, MP6200A", "RICOH-MP6200"},
    {"W:TEAC, CD-R55S", "TEAC-CDR55"},          {"W:YAMAHA, CRW2100E", "GENERIC-MMC"},
    {"W:AOPEN, CD-RW CRW1232 A", "DEFAULT"},    {"R:AOPEN, CD-RW CRW5224", "GENERIC-MMC"},
    {"R:AOPEN, CD-RW CRW5224", "RICOH-MP6200"},
};

// A mirror of rows of cdrdao's built-in table.
const TRow kInternalRows[] = {
    {"W:ACER, 10X8X32", "GENERIC-MMC-RAW"},       {"W:PHILIPS, CDD2600", "CDD2600"},
    {"W:YAMAHA, CRW2100", "GENERIC-MMC"},         {"W:YAMAHA, CRW8424E", "DEFAULT"},
    {"W:PLEXTOR, CD-R PX-W4012A", "GENERIC-MMC"}, {"W:TEAC, CD-R55S", "TEAC-CDR55"},
    {"R:SONY, CD-ROM CDU5231", "DEFAULT"},        {"R:TOSHIBA, CD-ROM XM-6201TA", "TOSHIBA"},
};

// Normalizes the compiled rows to trimmed upper case; their Options is 0 because compiled rows
// carry no option flags.
QList<TDriverEntry> Rows(const TRow* rows, size_t count) {
  QList<TDriverEntry> list;
  for (size_t i = 0; i < count; ++i)
    list.append({QString::fromLatin1(rows[i].Probe).trimmed().toUpper(),
                 QString::fromLatin1(rows[i].Driver).trimmed().toUpper(), 0});
  return list;
}

// Replaces every pair of spaces until none is left, so a run of any length becomes one space: "A
// B" gives "A  B", then "A B"; tabs are left alone.
QString Collapse(QString text) {
  while (text.contains(QLatin1String("  "))) text.replace(QLatin1String("  "), QLatin1String(" "));
  return text;
}

// Base64 of "W_" or "R_" + the drive key, without the padding: an "=" cannot stand in a
// value name of the settings files.
QString ValueName(const QString& role, const QString& key) {
  // The drive key comes upper-cased from DriveKey, so the same drive gets the same value name
  // whatever the case of its scan line.
  return QString::fromLatin1(
      (role + QLatin1Char('_') + key).toUtf8().toBase64(QByteArray::OmitTrailingEquals));
}

}  // namespace

// Built on the first call from DefaultFiles and reused after that, so the file tables are read
// once per process.
TDriverDatabase& TDriverDatabase::Instance() {
  static TDriverDatabase database;
  return database;
}

// The system table comes before the user's; m_file keeps this order, so an entry in the system
// table wins over a user entry with the same probe.
QStringList TDriverDatabase::DefaultFiles() {
  return {QStringLiteral("/usr/share/cdrdao/drivers"),
          QDir::homePath() + QStringLiteral("/.cdrdao-drivers")};
}

// Compiled rows first; ReadTable gives an empty list for a file it cannot open, so a missing table
// adds nothing.
TDriverDatabase::TDriverDatabase(const QStringList& files)
    : m_corvida(Rows(kCorvidaRows, std::size(kCorvidaRows))),
      m_internal(Rows(kInternalRows, std::size(kInternalRows))) {
  for (const QString& f : files) m_file += ReadTable(f);
}

// The name is trimmed and upper-cased before it is compared; a name not in the table is read as a
// number with base 0, where the prefix picks the base; unparsable text gives 0, which adds no flag
// when ORed in.
quint32 TDriverDatabase::OptionValue(const QString& name) {
  struct TOption {
    const char* Name;
    quint32 Value;
  };
  static const TOption kOptions[] = {{"OPT_DRV_GET_TOC_GENERIC", 0x00010000},
                                     {"OPT_DRV_SWAP_READ_SAMPLES", 0x00020000},
                                     {"OPT_DRV_NO_PREGAP_READ", 0x00040000},
                                     {"OPT_DRV_RAW_TOC_BCD", 0x00080000},
                                     {"OPT_DRV_RAW_TOC_HEX", 0x00100000},
                                     {"OPT_MMC_USE_PQ", 0x00000001},
                                     {"OPT_MMC_PQ_BCD", 0x00000002},
                                     {"OPT_MMC_READ_ISRC", 0x00000004},
                                     {"OPT_MMC_SCAN_MCN", 0x00000008},
                                     {"OPT_MMC_CD_TEXT", 0x00000010},
                                     {"OPT_MMC_NO_SUBCHAN", 0x00000020},
                                     {"OPT_MMC_NO_BURNPROOF", 0x00000040},
                                     {"OPT_MMC_NO_RW_PACKED", 0x00000080},
                                     {"OPT_MMC_USE_RAW_RW", 0x00000100},
                                     {"OPT_MMC_YAMAHA_FORCE_SPEED", 0x00000200}};
  const QString n = name.trimmed().toUpper();
  for (const TOption& o : kOptions)
    if (n == QLatin1String(o.Name)) return o.Value;
  bool ok = false;
  const quint32 number = n.toUInt(&ok, 0);
  return ok ? number : 0;
}

// Example: "W|Yamaha|CRW2100E|generic-mmc|OPT_MMC_CD_TEXT # note" becomes probe "W:YAMAHA,
// CRW2100E", driver "GENERIC-MMC" and options 0x10. Spaces are collapsed so that vendor and model
// match the collapsed key that DriveKey builds.
bool TDriverDatabase::ParseLine(const QString& raw, TDriverEntry& entry) {
  QString line = Collapse(raw.trimmed().toUpper());
  QString kind;
  if (line.startsWith(QLatin1String("R|")))
    kind = QStringLiteral("R");
  else if (line.startsWith(QLatin1String("W|")))
    kind = QStringLiteral("W");
  else
    return false;
  line.remove(0, 2);
  const QStringList fields = line.split(QLatin1Char('|'));
  // Fewer than three fields after the role leaves no driver, so the line is no entry.
  if (fields.size() < 3) return false;
  const QString vendor = fields.at(0).trimmed();
  const QString model = fields.at(1).trimmed();
  QString driver = fields.at(2);
  // Text after a '#' in the driver field is dropped.
  const int hash = driver.indexOf(QLatin1Char('#'));
  if (hash >= 0) driver.truncate(hash);
  driver = driver.trimmed();
  if (driver.isEmpty()) return false;
  quint32 options = 0;
  for (int i = 3; i < fields.size(); ++i) {
    QString option = fields.at(i);
    const int h = option.indexOf(QLatin1Char('#'));
    if (h >= 0) option.truncate(h);
    options |= OptionValue(option);
    // A '#' in an option field ends the options: the fields after it are comment text.
    if (h >= 0) break;
  }
  entry = {kind + QLatin1Char(':') + vendor + QStringLiteral(", ") + model, driver, options};
  return true;
}

// The limit of 20000 counts accepted entries, not lines; a '\r' left at a line's end is removed by
// the trim in ParseLine.
QList<TDriverEntry> TDriverDatabase::ParseTable(const QByteArray& text) {
  QList<TDriverEntry> list;
  const QList<QByteArray> lines = text.split('\n');
  for (const QByteArray& line : lines) {
    if (list.size() >= 20000) break;
    TDriverEntry entry;
    if (ParseLine(QString::fromUtf8(line), entry)) list << entry;
  }
  return list;
}

QList<TDriverEntry> TDriverDatabase::ReadTable(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Bytes past the first 1 MiB are never read.
  return ParseTable(file.read(1024 * 1024));
}

// The line must start with '/' and hold ": ". The two fields after the colon are vendor and model,
// and the revision is dropped: "/dev/sr0: , 16X52X24X52COMBO , 1.0" gives ", 16X52X24X52COMBO",
// which matches the compiled row that has no vendor.
QString TDriverDatabase::DriveKey(const QString& deviceLine) {
  const int colon = deviceLine.indexOf(QStringLiteral(": "));
  if (colon <= 0 || !deviceLine.startsWith(QLatin1Char('/'))) return {};
  const QString text = Collapse(deviceLine.mid(colon + 1).trimmed().toUpper());
  const int comma = text.indexOf(QLatin1Char(','));
  if (comma < 0) return {};
  const QString vendor = text.left(comma).trimmed();
  const QString rest = text.mid(comma + 1).trimmed();
  const int second = rest.indexOf(QLatin1Char(','));
  const QString model = (second >= 0 ? rest.left(second) : rest).trimmed();
  return (vendor + QStringLiteral(", ") + model).trimmed();
}

// The compiled rows are searched before the file tables, so they override them; exact is written
// only on a match.
QString TDriverDatabase::Find(const QString& probe, bool* exact) const {
  for (const QList<TDriverEntry>* table : {&m_corvida, &m_internal, &m_file})
    for (const TDriverEntry& e : *table)
      if (e.Probe == probe) {
        if (exact) *exact = true;
        return e.Driver;
      }
  return {};
}

QString TDriverDatabase::FindRole(const QString& key, const QString& role) const {
  if (key.isEmpty()) return {};
  const QString probe = role + QLatin1Char(':') + key;
  QString found = Find(probe, nullptr);
  // The retry drops the last character: for key "YAMAHA, CRW2100X" the probe "W:YAMAHA, CRW2100X"
  // fails and "W:YAMAHA, CRW2100" finds GENERIC-MMC in the mirrored rows.
  if (found.isEmpty() && probe.size() > 2) found = Find(probe.left(probe.size() - 1), nullptr);
  return found;
}

QString TDriverDatabase::FindWriterDriver(const QString& key) const {
  return FindRole(key, QStringLiteral("W"));
}

QString TDriverDatabase::FindReaderDriver(const QString& key) const {
  return FindRole(key, QStringLiteral("R"));
}

// Example: a reader whose key is "TEAC, CD-R55S" has no reader entry, so the writer entry
// TEAC-CDR55 is used.
QString TDriverDatabase::DriverForDrive(const QString& deviceLine, bool preferWriter) const {
  const QString key = DriveKey(deviceLine);
  if (key.isEmpty()) return QStringLiteral("GENERIC-MMC");
  QString found = preferWriter ? FindWriterDriver(key) : FindReaderDriver(key);
  if (found.isEmpty()) found = preferWriter ? FindReaderDriver(key) : FindWriterDriver(key);
  return found.isEmpty() ? QStringLiteral("GENERIC-MMC") : found;
}

// Only the file tables are searched, since compiled rows carry no options; writer entries come
// before reader entries, the probe is retried without its last character, and the driver must
// match too.
quint32 TDriverDatabase::DriverOptions(const QString& deviceLine, const QString& driver) const {
  const QString key = DriveKey(deviceLine);
  if (key.isEmpty()) return 0;
  const QString wanted = driver.trimmed().toUpper();
  for (const QString& role : {QStringLiteral("W:"), QStringLiteral("R:")}) {
    const QString probe = role + key;
    for (const TDriverEntry& e : m_file)
      if ((e.Probe == probe || e.Probe == probe.left(probe.size() - 1)) && e.Driver == wanted)
        return e.Options;
  }
  return 0;
}

// Returns the upper-cased choice for this role, else the other role's, else empty.
QString TDriverDatabase::RememberedDriver(const QString& deviceLine, bool isWriter) {
  const QString key = DriveKey(deviceLine);
  if (key.isEmpty()) return {};
  const QString key1 = QString::fromLatin1(kRegistryKey);
  const QString own = isWriter ? QStringLiteral("W") : QStringLiteral("R");
  const QString other = isWriter ? QStringLiteral("R") : QStringLiteral("W");
  QString value = GetRegistryString(TRootKeys::rkHKEY_CURRENT_USER, key1, ValueName(own, key))
                      .trimmed()
                      .toUpper();
  if (value.isEmpty())
    value = GetRegistryString(TRootKeys::rkHKEY_CURRENT_USER, key1, ValueName(other, key))
                .trimmed()
                .toUpper();
  return value;
}

// A scan line that names no drive stores nothing.
void TDriverDatabase::RememberDriver(const QString& deviceLine, const QString& driver,
                                     bool isWriter) {
  const QString key = DriveKey(deviceLine);
  if (key.isEmpty()) return;
  SetRegistryString(TRootKeys::rkHKEY_CURRENT_USER, QString::fromLatin1(kRegistryKey),
                    ValueName(isWriter ? QStringLiteral("W") : QStringLiteral("R"), key),
                    driver.trimmed().toUpper());
}

// Example: "GENERIC-MMC" with file options 0x20 and burnProofOff gives 0x60, written as
// "generic-mmc:0x00000060". The 0x40 is the value OptionValue gives OPT_MMC_NO_BURNPROOF, and the
// name test also matches "generic-mmc-raw".
QString TDriverDatabase::DriverArgument(const QString& deviceLine, const QString& driver,
                                        bool burnProofOff) const {
  const QString name = driver.trimmed().toLower();
  if (name.isEmpty() || name == QLatin1String("default")) return {};
  quint32 options = DriverOptions(deviceLine, name);
  if (burnProofOff && name.contains(QLatin1String("generic-mmc"))) options |= 0x40;
  if (!options) return name;
  // Always eight lower-case hex digits, padded with zeros.
  return name + QStringLiteral(":0x") + QStringLiteral("%1").arg(options, 8, 16, QLatin1Char('0'));
}
