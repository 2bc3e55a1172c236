/*
 * Turns drive settings into cdrdao arguments and reads the writer choices from the settings store:
 * ApplyStoredWriterOptions parses the stored speed and buffer entries with CdrdaoSpeedNumber and
 * CdrdaoBufferCount and sets BurnProofOff, while the Args methods leave out each option at its
 * not-passed value.
 */
#include "recording/CdrDaoSettings.h"

#include "settings/Settings.h"

namespace {

QStringList DeviceArgs(const QString& device, const QString& driver) {
  // No device means no arguments at all, even with a driver set; the driver is passed trimmed.
  if (device.isEmpty()) return {};
  QStringList args = {QStringLiteral("--device"), device};
  if (!driver.trimmed().isEmpty()) args << QStringLiteral("--driver") << driver.trimmed();
  return args;
}

}  // namespace

QStringList TCdrDaoSettings::WriterDeviceArgs() const {
  return DeviceArgs(WriterDevice, WriterDriver);
}

QStringList TCdrDaoSettings::ReaderDeviceArgs() const {
  return DeviceArgs(ReaderDevice, ReaderDriver);
}

QStringList TCdrDaoSettings::WriterSpeedArgs() const {
  // 0 is passed as "--speed 0"; only negative values leave the option out.
  if (WriterSpeed < 0) return {};
  return {QStringLiteral("--speed"), QString::number(WriterSpeed)};
}

QStringList TCdrDaoSettings::WriterBufferArgs() const {
  if (WriterBuffers <= 0) return {};
  return {QStringLiteral("--buffers"), QString::number(WriterBuffers)};
}

int CdrdaoSpeedNumber(const QString& entry) {
  const QString e = entry.trimmed().toLower();
  if (e.isEmpty()) return -1;
  if (e == QLatin1String("max")) return 0;
  bool ok = false;
  // Every "x" is removed before parsing: " 8X " gives 8, while "fast" and "-2" give -1.
  const int n = QString(e).remove(QLatin1Char('x')).toInt(&ok);
  return ok && n >= 0 ? n : -1;
}

int CdrdaoBufferCount(const QString& entry) {
  bool ok = false;
  const int n = entry.trimmed().toInt(&ok);
  return ok && n >= 1 && n <= 1024 ? n : 0;
}

bool DriverTakesBurnProof(const QString& driver) {
  // A substring match, so any driver name containing generic-mmc counts.
  return driver.contains(QLatin1String("generic-mmc"), Qt::CaseInsensitive);
}

void ApplyStoredWriterOptions(TCdrDaoSettings& settings, const TSettings& store) {
  const auto text = [&](const char* name) {
    return store.Find(QLatin1String(name)) ? store.GetString(QLatin1String(name)) : QString();
  };
  settings.WriterSpeed = CdrdaoSpeedNumber(text("CdWriterSpeed"));
  settings.WriterBuffers = CdrdaoBufferCount(text("CdWriterBuffer"));
  // Reads WriterDriver, so the driver must be set before this call; otherwise BurnProofOff stays
  // false.
  settings.BurnProofOff = store.Find(QStringLiteral("DisableBurnProof")) &&
                          store.GetBool(QStringLiteral("DisableBurnProof")) &&
                          DriverTakesBurnProof(settings.WriterDriver);
}

QString StoredDriveLine(const TSettings& store, bool writer) {
  const QString name =
      writer ? QStringLiteral("CdWriterSelected") : QStringLiteral("CdReaderSelected");
  if (!store.Find(name)) return {};
  return QString::fromUtf8(QByteArray::fromBase64(store.GetString(name).trimmed().toLatin1()))
      .trimmed();
}
