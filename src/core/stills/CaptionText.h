#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The locale's long time format without the time zone ("HH:mm:ss").
QString LongTimeFormatWithoutZone(const QLocale& locale);

// The tag names "@" codes may name, longest first where one begins another.
const QStringList& CaptionTagNames();

// Fills a caption template for one picture: "%f" file name, "%n" name without extension,
// "%e" extension, "%p" folder, "%d" date and "%t" time of the file (their upper-case forms
// give upper-cased values), and "@Tag" codes with the picture's EXIF values. The template
// stays as it is when the path names no existing file.
QString ExpandCaption(const QString& templateText, const QString& picturePath,
                      const QLocale& locale = QLocale());
