/*
 * Builds picture captions by filling a template with facts about the file and its EXIF tag values.
 * ExpandCaption first replaces the six % codes, lower-case then upper-case, with values from the
 * file's name, folder and modification time. If an "@" remains, it then reads through ReadExif
 * only the tags the text names and replaces their codes case-insensitively. CaptionTagNames
 * supplies the tag list in an order that keeps a longer name from being cut short by a shorter
 * name that begins it.
 */
#include "stills/CaptionText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "stills/ExifReader.h"

// Each unquoted "t" (the zone field of a Qt time format) is dropped while quoted text is kept, and
// the spaces left behind are collapsed: "HH:mm:ss t" becomes "HH:mm:ss".
QString LongTimeFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString result;
  bool quoted = false;
  for (QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    result += c;
  }
  return result.simplified();
}

const QStringList& CaptionTagNames() {
  static const QStringList names = [] {
    QStringList list = ExifTagNames();
    list.removeAll(QStringLiteral("GPS Info Pointer"));
    list.removeAll(QStringLiteral("Interoperability IFD Pointer"));
    // Descending by character code: a name comes before every shorter name that begins it.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a > b; });
    return list;
  }();
  return names;
}

QString ExpandCaption(const QString& templateText, const QString& picturePath,
                      const QLocale& locale) {
  QString result = templateText;
  if (picturePath.isEmpty() ||
      (!result.contains(QLatin1Char('%')) && !result.contains(QLatin1Char('@'))))
    return result;
  const QFileInfo info(picturePath);
  if (!info.isFile()) return result;

  const QString f = info.fileName();
  // The search starts one character before the end, so a trailing dot is ignored. "photo.jpg"
  // gives n "photo" and e ".jpg", while "notes." keeps n "notes." yet e ".". A one-character name
  // gets no search at all.
  const qsizetype dot = f.size() > 1 ? f.lastIndexOf(QLatin1Char('.'), f.size() - 2) : -1;
  const QString n = (dot >= 0 ? f.left(dot) : f).trimmed();
  const qsizetype lastDot = f.lastIndexOf(QLatin1Char('.'));
  const QString e = lastDot >= 0 ? f.mid(lastDot).toLower() : QString();
  const qsizetype slash = picturePath.lastIndexOf(QLatin1Char('/'));
  // p keeps the trailing slash, so "/pics/a.jpg" gives "/pics/"; only '/' separates folders here.
  const QString p = slash >= 0 ? picturePath.left(slash + 1) : QString();
  const QDateTime modified = info.lastModified();
  const QString d =
      modified.isValid() ? locale.toString(modified.date(), QLocale::ShortFormat) : QString();
  const QString t = modified.isValid()
                        ? locale.toString(modified.time(), LongTimeFormatWithoutZone(locale))
                        : QString();

  const QString codes = QStringLiteral("fnepdt");
  const QString values[] = {f, n, e, p, d, t};
  // Lower-case codes go first and replacement is case-sensitive, so "%f" and "%F" stay distinct.
  // "%E" on "a.JPG" gives ".JPG" (lowered, then upper-cased).
  for (int upper = 0; upper < 2; ++upper) {
    for (int i = 0; i < 6; ++i) {
      const QChar code = upper ? codes.at(i).toUpper() : codes.at(i);
      const QString placeholder = QLatin1Char('%') + code;
      const QString value = upper ? values[i].toUpper() : values[i];
      // A value that holds its own placeholder would be replaced again and again.
      if (value.contains(placeholder)) continue;
      result.replace(placeholder, value);
    }
  }

  if (result.contains(QLatin1Char('@'))) {
    const QString lowered = result.toLower();
    // Only the tags the caption asks for are read.
    QStringList asked;
    // Detection ignores case, so "@make" asks for Make. A name that merely begins another asked
    // name is asked too, and the descending order replaces the longer code before it.
    for (const QString& name : CaptionTagNames())
      if (lowered.contains(QLatin1Char('@') + name.toLower())) asked << name;
    // A file without a readable EXIF block gives an empty list, and every asked code then becomes
    // empty text.
    const QStringList exif =
        asked.isEmpty() ? QStringList() : ReadExif(picturePath, asked).value_or(QStringList());
    for (const QString& name : asked) {
      const QString code = QLatin1Char('@') + name;
      const QString value = ExifValue(exif, name);
      if (value.contains(code, Qt::CaseInsensitive)) continue;
      result.replace(code, value, Qt::CaseInsensitive);
    }
  }
  return result;
}
