// The version document reader and the line cipher on any bytes: they never crash or hang, a
// deciphered line enciphers back to a line that deciphers the same, and every page address
// kept has a web scheme.
#include <QByteArray>

#include "startup/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const char* language : {"", "fr"}) {
    const VersionCheck::TVersionDocument doc =
        VersionCheck::ParseDocument(bytes, QStringLiteral("0.1.0"), QLatin1String(language));
    for (const QString& page : {doc.HomePage, doc.DownloadPage, doc.Guide})
      if (!page.isEmpty() && !page.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        __builtin_trap();
    (void)VersionCheck::CompareVersions(doc.Version, QStringLiteral("0.9.0"));
  }
  const QString plain = VersionCheck::Decipher(QString::fromLatin1(bytes));
  if (VersionCheck::Decipher(VersionCheck::Encipher(plain)) != plain) __builtin_trap();
  return 0;
}
