#include "recording/CdrDaoSettings.h"

namespace {

QStringList DeviceArgs(const QString& device, const QString& driver) {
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
  if (WriterSpeed < 0) return {};
  return {QStringLiteral("--speed"), QString::number(WriterSpeed)};
}

QStringList TCdrDaoSettings::WriterBufferArgs() const {
  if (WriterBuffers <= 0) return {};
  return {QStringLiteral("--buffers"), QString::number(WriterBuffers)};
}
