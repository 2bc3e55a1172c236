/*
 * Turns a file or folder name into an ISO 9660 style name, and a byte count into a short size
 * text. IsoName cleans the name and maps each character to a permitted one. It then splits the
 * result into base and extension and shortens each separately.
 */
#include "iso/CdTreeExtra.h"

#include "base/Translate.h"

namespace CdTreeExtra {

namespace {

// The unaccented letter of an accented Latin-1 letter the naming rule knows; 0 for others.
char PlainLetter(char16_t c) {
  switch (c) {
    case 200:
    case 201:
    case 202:
    case 203:
    case 232:
    case 233:
    case 234:
    case 235: return 'e';
    case 192:
    case 194:
    case 195:
    case 196:
    case 224:
    case 226:
    case 227:
    case 228: return 'a';
    case 206:
    case 207:
    case 238:
    case 239: return 'i';
    case 212:
    case 213:
    case 214:
    case 244:
    case 245:
    case 246: return 'o';
    case 217:
    case 219:
    case 220:
    case 249:
    case 251:
    case 252: return 'u';
    default: return 0;
  }
}

bool IsUpperAccented(char16_t c) { return c >= 192 && c <= 222; }

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool IsAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }

}  // namespace

QString IsoName(const QString& name, bool isFolder, TFileSystem mode) {
  const bool level1 = mode == TFileSystem::_IsoLevel1;
  QString text = name.trimmed();
  while (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))) text.chop(1);
  if (level1) {
    for (QChar& c : text)
      if (IsAsciiLower(c)) c = QChar(c.unicode() - 'a' + 'A');
  }
  // Without the prefix, a leading point would leave an empty base. With it, ".config" as a folder
  // becomes "_config" once the points are removed.
  if (text.startsWith(QLatin1Char('.'))) text.prepend(QLatin1Char('_'));
  // A file always ends up with a point, so a name without one gets the bare extension ".".
  if (!isFolder && !text.contains(QLatin1Char('.'))) text += QLatin1Char('.');

  QString mapped;
  mapped.reserve(text.size());
  for (const QChar c : text) {
    const char16_t code = c.unicode();
    const char plain = PlainLetter(code);
    if (plain != 0) {
      // Level 1 upper-cases every accented letter; the other modes keep the letter's case.
      const bool upper = level1 || IsUpperAccented(code);
      mapped += QLatin1Char(upper ? static_cast<char>(plain - 'a' + 'A') : plain);
    } else if (c == QLatin1Char('.') || IsAsciiDigit(c) || IsAsciiUpper(c) ||
               (!level1 && IsAsciiLower(c))) {
      mapped += c;
    } else {
      mapped += QLatin1Char('_');
    }
  }

  // Example: "my file.txt" in level 1 maps to "MY_FILE.TXT", and its last point gives the
  // extension ".TXT" and the base "MY_FILE". A name ending in a point, such as "archive.", keeps
  // "." as its extension and "archive" as its base.
  QString base = mapped;
  QString extension;
  if (!isFolder) {
    const qsizetype lastPoint = mapped.lastIndexOf(QLatin1Char('.'));
    extension = mapped.mid(lastPoint);
    // The base ends at the last point that is not the final character.
    const qsizetype basePoint = mapped.left(mapped.size() - 1).lastIndexOf(QLatin1Char('.'));
    base = basePoint < 0 ? mapped : mapped.left(basePoint);
  }
  base.remove(QLatin1Char('.'));
  extension.truncate(4);
  // The extension keeps at most four characters, its point included. Level 1 keeps eight base
  // characters; the other modes keep what is left of 31, for example 27 beside ".TXT".
  base.truncate(level1 ? 8 : 31 - extension.size());
  return base + extension;
}

QString SizeText(qint64 bytes) {
  // Up to 1000 bytes the count is shown as it is, up to 102400 bytes in KB, and above that in MB,
  // each with two decimals. Example: 1500 gives 1.46 KB and 204800 gives 0.20 MB.
  if (bytes <= 1000) return QString::number(bytes) + QLatin1Char(' ') + Tr(QStringLiteral("bytes"));
  const double kilo = static_cast<double>(bytes) / 1024.0;
  if (kilo > 100.0)
    return QString::number(kilo / 1024.0, 'f', 2) + QLatin1Char(' ') + Tr(QStringLiteral("MB"));
  return QString::number(kilo, 'f', 2) + QLatin1Char(' ') + Tr(QStringLiteral("KB"));
}

}  // namespace CdTreeExtra
