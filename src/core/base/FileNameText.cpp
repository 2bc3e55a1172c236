/*
 * Tests and describes file names whose bytes are not UTF-8 text. Raw bytes are checked with a
 * stateless decoder, and for messages each stray byte is spelt as \xNN. A decoded path that holds
 * U+FFFD and names no file counts as lost. A folder is read through readdir, so such names are
 * seen before they are decoded.
 */
#include "base/FileNameText.h"

#include <dirent.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "base/TextHelpers.h"
#include "base/Translate.h"

namespace FileNameText {

bool IsUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

QString Spelt(const QByteArray& bytes) {
  QString text;
  qsizetype i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The length comes from the lead byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0
    // gives 4. Continuation bytes 0x80–0xBF also count as 2 and then fail the check below.
    const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const QByteArray character = bytes.mid(i, length);
    const QString decoded = QString::fromUtf8(character);
    // The bytes are kept only when they decode and encode back to themselves; otherwise only the
    // lead byte is spelt and the scan resumes at the next byte. For example, "caf" followed by a
    // lone 0xE9 gives caf\xE9.
    if (character.size() == length && decoded.toUtf8() == character) {
      text += decoded;
      i += length;
    } else {
      text += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
      ++i;
    }
  }
  return text;
}

bool IsLostName(const QString& path) {
  // A path holding U+FFFD that still exists names a file that really has that character, so it is
  // not lost.
  return path.contains(QChar(QChar::ReplacementCharacter)) && !QFileInfo::exists(path);
}

QString NotUtf8Text(const QString& path) {
  return Blanks(3) +
         FormatS(Tr(QStringLiteral(
                     "This file name holds bytes that are not UTF-8 text (shown as %s): "
                     "projects and VideoCD descriptions hold names as UTF-8 text, so the file "
                     "cannot be used under this name. Please rename it")),
                 QString(QChar(QChar::ReplacementCharacter))) +
         QLatin1Char(':') + Blanks(3) + CR + CR + Blanks(2) + path + CR;
}

QStringList NotUtf8Entries(const QString& folder) {
  QList<QByteArray> names;
  if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (!IsUtf8(name)) names << name;
    }
    ::closedir(dir);
  }
  // Sorted by bytes, so the list does not depend on the order readdir gives.
  std::sort(names.begin(), names.end());
  QStringList paths;
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  for (const QByteArray& name : names) paths << base + QFile::decodeName(name);
  return paths;
}

}  // namespace FileNameText
