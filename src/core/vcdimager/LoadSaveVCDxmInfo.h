#pragma once

#include <QString>
#include <QStringList>

// The analysis cache: a text file next to each analysed MPEG file ("NAME.mpg.vxm", or
// "NAME.mpg.vxr" for an analysis with relaxed access points) that holds the analysis lines as
// the tool printed them, followed by three comment lines:
//   <!-- filesize N -->
//   <!-- mpeg_file_fingerprint F -->
//   <!-- integrity C -->
// N is the MPEG file's size, F its fingerprint (CRC-32 of its first 64 KiB) and C the CRC-32
// of the text of every line before it, each line followed by CR LF. A cached analysis is
// trusted only when its integrity line matches and the MPEG file still has that size and
// fingerprint; bytes beyond the first 64 KiB are not looked at (a deliberate trade of safety
// for speed: the fingerprint is the same one the project files use).
namespace AnalysisCache {

inline const QString PlainExtension = QStringLiteral(".vxm");
inline const QString RelaxedExtension = QStringLiteral(".vxr");

// The cache file of an MPEG file: its full name + ".vxm" (".vxr" when relaxed), the extension
// not added twice; a bare file name is taken in the program's folder.
QString FileName(const QString& mpegPath, bool relaxedAps);

// Reads the value of the last comment line that holds `key` ("<!-- key VALUE -->"), trimmed and
// upper-cased, and removes that line from `lines`. Empty when there is none.
QString TakeCommentValue(QStringList& lines, const QString& key);

// The three comment lines for analysis lines of an MPEG file of that size and fingerprint.
QStringList CommentLines(const QStringList& analysisLines, qint64 fileSize,
                         const QString& fingerprint);

// Writes the analysis of an MPEG file to its cache file. The fingerprint and size, when given,
// are those the file had when the analysis started (so a file changed meanwhile finds its cache
// stale); otherwise they are read now. False when nothing was written (no lines, no MPEG file,
// a folder that cannot be written): the caller ignores it.
bool Save(const QString& mpegPath, bool relaxedAps, const QStringList& analysisLines,
          const QString& fingerprint = {}, qint64 fileSize = -1);

// The cached analysis lines of an MPEG file; empty when there is no cache file or when it is
// damaged, edited or stale (size or fingerprint of the MPEG file changed). `fingerprint`, when
// given, is the MPEG file's fingerprint already known (saves reading the file again).
QStringList Load(const QString& mpegPath, bool relaxedAps, const QString& fingerprint = {});

}  // namespace AnalysisCache
