#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Corvida's own INI files: "[Section]" headers and "Key=Value" lines, UTF-8, section and key
// names compared ignoring case. Lines the reader does not understand (comments, damage) are
// kept and written back as they were.
//
// Values read back exactly as written. A value is written as it is unless it has blanks at
// either end, begins with a double quote or holds a control character other than a tab; such
// a value is written between double quotes, and inside the quotes a backslash is written
// "\\", a line feed "\n", a carriage return "\r" and any other control character "\xHH".
// Plain values are never unescaped, so backslashes, "%s", commas and "=" stay as they are.
//
// The raw mode (language files) trims values and never unquotes them.
class TIniFile {
 public:
  enum class TValueMode { Quoted, Raw };

  // Longer lines are damage and are dropped; a larger file, and one that is not a regular
  // file (a named pipe, a device), is not read at all.
  static constexpr qsizetype MaxLineLength = 1 << 20;
  static constexpr qint64 MaxFileSize = qint64(64) << 20;

  explicit TIniFile(TValueMode mode = TValueMode::Quoted) : m_mode(mode) {}
  // Reads fileName at once (see Load).
  explicit TIniFile(const QString& fileName, TValueMode mode = TValueMode::Quoted);

  // Reads the file, replacing the contents. A missing file gives an empty table; a damaged
  // one gives whatever lines could be read. Returns false when the file exists but cannot be
  // opened.
  bool Load(const QString& fileName);
  // Parses text in place of the contents.
  void Parse(const QByteArray& bytes);
  void ParseLines(const QStringList& lines);
  QByteArray Serialize() const;

  // Writes the whole table atomically to FileName(); the old file stays intact on failure.
  bool Save(QString* error = nullptr) const;
  bool SaveAs(const QString& fileName, QString* error = nullptr);

  const QString& FileName() const { return m_fileName; }
  void SetFileName(const QString& fileName) { m_fileName = fileName; }

  QStringList Sections() const;
  QStringList Keys(const QString& section) const;
  // Every key and value of a section, in file order (the first of duplicate keys only).
  QList<QPair<QString, QString>> Entries(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key,
                     const QString& defaultValue = {}) const;
  // Refuses (false) names that the format cannot hold: an empty key, a key with "=", a name
  // with a line break, a section name with "]".
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

  // The lines of a file's bytes, cut at LF, CR and CR LF, decoded as UTF-8 (bad bytes become
  // U+FFFD); a leading byte-order mark, over-long lines and lines holding NUL are dropped. A
  // break at the end of the bytes ends the last line (it starts no empty one).
  static QStringList SplitLines(const QByteArray& bytes);
  // At most MaxFileSize bytes of a file; *opened tells whether it could be opened.
  static QByteArray ReadFileBytes(const QString& fileName, bool* opened = nullptr);

  static QString EncodeValue(const QString& value);
  static QString DecodeValue(const QString& text);

 private:
  struct TLine {
    bool IsEntry = false;
    QString Key;    // entries only
    QString Value;  // entries only, decoded
    QString Raw;    // everything else, as read
  };
  struct TSection {
    QString Name;  // empty for the lines before the first header
    bool HasHeader = false;
    QList<TLine> Lines;
  };

  TSection* FindSection(const QString& name);
  TSection& AppendSection(const QString& name);
  void RebuildIndex();
  const TSection* FindSection(const QString& name) const;
  static qsizetype FindEntry(const TSection& section, const QString& key);

  TValueMode m_mode;
  QString m_fileName;
  QList<TSection> m_sections;
  // Section names (case-folded) to their place in m_sections: reading and writing stay linear
  // in the number of sections.
  QHash<QString, qsizetype> m_index;
};

// A file counts as read-only when it exists and its owner has no write permission, or the
// current user cannot write it.
bool IsReadOnlyFile(const QString& fileName);
