// The INI reader (settings files and language files) on any bytes: it never crashes or hangs,
// and a table it read saves to text that reads back to the same text (a save after a load
// changes nothing).
#include <QByteArray>

#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const TIniFile::TValueMode mode :
       {TIniFile::TValueMode::Quoted, TIniFile::TValueMode::Raw}) {
    TIniFile ini(mode);
    ini.Parse(bytes);
    const QByteArray once = ini.Serialize();
    TIniFile again(mode);
    again.Parse(once);
    if (again.Serialize() != once) __builtin_trap();
    for (const QString& section : ini.Sections())
      for (const QString& key : ini.Keys(section)) (void)ini.ReadString(section, key);
  }
  return 0;
}
