// The language file reader on any bytes: the file is loaded as the program loads a ".lng", and
// texts are looked up in every section (with "%s" counts that must match the English text).
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "settings/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("corvida_xx.lng"));
  {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  InitLanguage(true, fileName, true);
  (void)LanguageDisplayName();
  (void)LanguageCode();
  (void)LanguageFileDisplayName(fileName);
  (void)TranslateCaption(QStringLiteral("CheckBoxAddPbc"), QStringLiteral("Add PBC"));
  (void)TranslateMessage(QStringLiteral("Do you want to continue ?"));
  (void)TranslateMessage(QStringLiteral("Not enough Disk Space on %s"));
  (void)TranslateTip(QStringLiteral("tip"));
  (void)Translate(QStringLiteral("LanguageExt"), QStringLiteral("en"),
                  static_cast<int>(TLangSection::Language));
  return 0;
}
