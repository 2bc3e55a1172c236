// The cdrdao line filters (scan, disc information, blank, read, write), the driver table
// reader and the read image's table of contents on any input: they never crash or hang, progress
// stays within 0..100, and a table line that is taken gives a writer or reader entry with a driver.
#include <QByteArray>
#include <QStringList>

#include "recording/CommandsCd.h"
#include "recording/DriverDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto settings = std::make_shared<TCdrDaoSettings>();
  settings->WriterDevice = QStringLiteral("/dev/sr0");
  auto scan = std::make_shared<TCdScanInfo>();
  TCommandCdScan scanCommand(nullptr, scan, TCommandCdScan::ScanOptions());
  auto disc = std::make_shared<TCdDiskInfo>();
  TCommandCdDiskInfo discCommand(nullptr, disc, settings, {});
  auto blank = std::make_shared<TCdBlankInfo>();
  TCommandCdBlank blankCommand(nullptr, blank, settings, {});
  auto read = std::make_shared<TCdReadInfo>();
  TCommandCdRead readCommand(nullptr, read, settings, {});
  auto write = std::make_shared<TCdWriteInfo>();
  TCommandCdWrite writeCommand(nullptr, write, settings, {});
  for (const QByteArray& raw : bytes.split('\n')) {
    for (const QByteArray& part : raw.split('\r')) {
      const QString text = QString::fromUtf8(part);
      for (TCommandInterface* c : std::initializer_list<TCommandInterface*>{
               &scanCommand, &discCommand, &blankCommand, &readCommand, &writeCommand})
        c->HandleLine(nullptr, text);
      const TCdProgress w = WriteProgress(text);
      if (w.Percent < 0 || w.Percent > 100) __builtin_trap();
      QString length;
      const int seconds = LeadOutSeconds(text, &length);
      const TCdProgress r = ReadProgress(text, seconds, length);
      if (r.Percent < 0 || r.Percent > 100) __builtin_trap();
      TDriverDatabase::DriveKey(text);
      TDriverEntry entry;
      if (TDriverDatabase::ParseLine(text, entry) &&
          (entry.Driver.isEmpty() || !(entry.Probe.startsWith(QLatin1String("W:")) ||
                                       entry.Probe.startsWith(QLatin1String("R:")))))
        __builtin_trap();
    }
  }
  TDriverDatabase::ParseTable(bytes);
  if (TCommandCdRead::TocDataSize(bytes, QStringLiteral("/t"), QStringLiteral("/t/r.bin")) < -1)
    __builtin_trap();
  return 0;
}
