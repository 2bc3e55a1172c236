/*
 * Holds an INI file as sections of lines, so that a loaded file saves back with its comments,
 * blank lines and unparsable lines kept as raw text; only entries are split into key and value.
 * Load reads through a size-bounded reader, SplitLines decodes the lines and ParseLines builds the
 * sections together with m_index, a map from case-folded section name to position that every
 * FindSection uses. Each change to m_sections must keep m_index in step: AppendSection adds to it
 * and EraseSection rebuilds it. Key lookups ignore case, and the first entry of a key wins. In
 * Quoted mode values are decoded on read and encoded on write, so line breaks and edge spaces
 * survive; in Raw mode they are kept as written.
 */
#include "settings/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include "base/BoundedFile.h"
#include "base/SafeSave.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// C0 control characters and DEL.
bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// A value is quoted when parsing would change it: edge spaces would be trimmed, a leading '"'
// would be read as quoting, and control characters other than tab would split the line.
bool NeedsQuotes(const QString& value) {
  if (value.isEmpty()) return false;
  if (value.front().isSpace() || value.back().isSpace()) return true;
  if (value.front() == QLatin1Char('"')) return true;
  for (QChar c : value) {
    if (IsControl(c) && c != QLatin1Char('\t')) return true;
  }
  return false;
}

int HexDigit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Tests for any control character except tab, not only '\n' and '\r'.
bool HasLineBreak(const QString& text) {
  for (QChar c : text) {
    if (IsControl(c) && c != QLatin1Char('\t')) return true;
  }
  return false;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName, TValueMode mode) : m_mode(mode) { Load(fileName); }

// Everything is cleared first, and the file name is kept even when reading fails, so a later Save
// writes to that name. A missing file counts as success (an empty new file); otherwise the result
// is the bounded reader's verdict.
bool TIniFile::Load(const QString& fileName) {
  m_fileName = fileName;
  m_sections.clear();
  m_index.clear();
  if (!QFileInfo::exists(fileName)) return true;
  bool opened = false;
  const QByteArray bytes = ReadFileBytes(fileName, &opened);
  Parse(bytes);
  return opened;
}

QStringList TIniFile::SplitLines(const QByteArray& bytes) {
  QStringList lines;
  // A byte-order mark means one only at the start of the file. Anywhere else U+FEFF is a
  // character of the line like any other: the lines are decoded with a decoder that keeps it
  // (QString::fromUtf8 would drop it at the start of every line, and the line would not read
  // back as it was saved).
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
  qsizetype start = bytes.startsWith(kByteOrderMark) ? 3 : 0;
  const qsizetype size = bytes.size();
  // The line break that ends the last line opens no new line: a file read and written back
  // stays byte for byte the same instead of growing a blank line at each save.
  while (start < size) {
    qsizetype end = start;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const qsizetype length = end - start;
    // Damage: over-long lines and binary lines are not settings anyone wrote.
    if (length <= MaxLineLength) {
      const QByteArrayView line(bytes.constData() + start, length);
      if (!line.contains('\0')) lines.append(decoder.decode(line));
    }
    if (end >= size) break;
    start = end + 1;
    // "\r\n" counts as one break; "\n\r" counts as two.
    if (bytes[end] == '\r' && start < size && bytes[start] == '\n') ++start;
  }
  return lines;
}

QByteArray TIniFile::ReadFileBytes(const QString& fileName, bool* opened) {
  // A named pipe, a device or a file past the limit is refused before it is read.
  BoundedFile::TRead read = BoundedFile::Read(fileName, MaxFileSize);
  // opened tells whether the bounded read succeeded.
  if (opened) *opened = read.Ok();
  return std::move(read.Bytes);
}

void TIniFile::Parse(const QByteArray& bytes) { ParseLines(SplitLines(bytes)); }

// A headerless section comes first and holds the lines before any header.
void TIniFile::ParseLines(const QStringList& lines) {
  m_sections.clear();
  m_index.clear();
  m_sections.append(TSection{});
  TSection* current = &m_sections.last();
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
      // The name runs to the last ']', or to the end when there is none: "[ Main ] ; x" gives
      // "Main", and the text after ']' is not kept, because Serialize writes the header as
      // "[Main]".
      qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
      if (close < 0) close = trimmed.size();
      const QString name = trimmed.mid(1, close - 1).trimmed();
      // A repeated header continues the first section of that name.
      current = FindSection(name);
      // current is taken again after each header because appending a section may move the sections
      // in memory.
      if (!current) current = &AppendSection(name);
      continue;
    }
    TLine entry;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // A line starting with ';' or '#' is a comment even when it holds '='; equals > 0 means that a
    // line starting with '=' is no entry.
    const bool comment =
        trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
    if (equals > 0 && !comment) {
      entry.Key = trimmed.left(equals).trimmed();
      const QString value = trimmed.mid(equals + 1).trimmed();
      entry.Value = m_mode == TValueMode::Quoted ? DecodeValue(value) : value;
      entry.IsEntry = !entry.Key.isEmpty();
    }
    // Non-entry lines keep their untrimmed text, so they save exactly as read; entries are
    // rewritten as "Key=Value", so spaces around '=' are not kept.
    if (!entry.IsEntry) entry.Raw = line;
    current->Lines.append(entry);
  }
}

// Every line ends in '\n' on save, so a file read with "\r\n" breaks is saved with '\n' breaks.
QByteArray TIniFile::Serialize() const {
  QString text;
  for (const TSection& section : m_sections) {
    if (section.HasHeader) text += QLatin1Char('[') + section.Name + QStringLiteral("]\n");
    for (const TLine& line : section.Lines) {
      if (line.IsEntry) {
        text += line.Key + QLatin1Char('=') +
                (m_mode == TValueMode::Quoted ? EncodeValue(line.Value) : line.Value);
      } else {
        text += line.Raw;
      }
      text += QLatin1Char('\n');
    }
  }
  // Text that starts with U+FEFF gets a byte-order mark before it: the reader takes the first
  // mark of a file as the mark, and the character stays.
  if (text.startsWith(QChar(0xFEFF))) return kByteOrderMark + text.toUtf8();
  return text.toUtf8();
}

bool TIniFile::Save(QString* error) const {
  // WriteFile returns an error text on failure; it is passed to the caller.
  if (const auto failure = SafeSave::WriteFile(m_fileName, Serialize())) {
    if (error) *error = *failure;
    return false;
  }
  return true;
}

// The new name stays even when the save fails.
bool TIniFile::SaveAs(const QString& fileName, QString* error) {
  m_fileName = fileName;
  return Save(error);
}

// Only sections read or made from a header are named; the headerless first section is not listed.
QStringList TIniFile::Sections() const {
  QStringList names;
  for (const TSection& section : m_sections) {
    if (section.HasHeader) names.append(section.Name);
  }
  return names;
}

QStringList TIniFile::Keys(const QString& section) const {
  QStringList keys;
  for (const auto& entry : Entries(section)) keys.append(entry.first);
  return keys;
}

// Later duplicates of a key (compared in lower case) are skipped, so each value listed is the
// first one, the same value ReadString gives.
QList<QPair<QString, QString>> TIniFile::Entries(const QString& section) const {
  QList<QPair<QString, QString>> entries;
  const TSection* found = FindSection(section);
  if (!found) return entries;
  QSet<QString> seen;
  for (const TLine& line : found->Lines) {
    if (!line.IsEntry) continue;
    const QString folded = line.Key.toLower();
    if (seen.contains(folded)) continue;
    seen.insert(folded);
    entries.append({line.Key, line.Value});
  }
  return entries;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  const TSection* found = FindSection(section);
  return found && FindEntry(*found, key.trimmed()) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  const TSection* found = FindSection(section);
  if (!found) return defaultValue;
  const qsizetype index = FindEntry(*found, key.trimmed());
  return index < 0 ? defaultValue : found->Lines[index].Value;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString name = section.trimmed();
  const QString k = key.trimmed();
  // Names with ']' or control characters are refused. Keys are refused when they would read back
  // as a header or a comment, or would split at their own '=' on the next load.
  if (name.isEmpty() || name.contains(QLatin1Char(']')) || HasLineBreak(name)) return false;
  if (k.isEmpty() || k.contains(QLatin1Char('=')) || HasLineBreak(k) ||
      k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) ||
      k.startsWith(QLatin1Char('#')))
    return false;
  // A raw value cannot be escaped, so a line break in it would break the file.
  if (m_mode == TValueMode::Raw && HasLineBreak(value)) return false;
  // A missing file leaves no sections at all, and last() below needs one.
  if (m_sections.isEmpty()) m_sections.append(TSection{});
  TSection* target = FindSection(name);
  if (!target) {
    // A blank line between the previous section and the new one, as people write them.
    TSection& last = m_sections.last();
    const bool lastIsBlank = !last.Lines.isEmpty() && !last.Lines.last().IsEntry &&
                             last.Lines.last().Raw.trimmed().isEmpty();
    // Example: in an empty document the headerless section has no lines, so the file starts
    // directly with the new header.
    if ((last.HasHeader || !last.Lines.isEmpty()) && !lastIsBlank) last.Lines.append(TLine{});
    target = &AppendSection(name);
  }
  const qsizetype index = FindEntry(*target, k);
  // Only the first entry of the key changes; any later duplicates stay as they are.
  if (index >= 0) {
    target->Lines[index].Value = value;
    return true;
  }
  // After the section's last entry, so that trailing blank lines stay between sections.
  qsizetype insertAt = target->Lines.size();
  while (insertAt > 0 && !target->Lines[insertAt - 1].IsEntry &&
         target->Lines[insertAt - 1].Raw.trimmed().isEmpty())
    --insertAt;
  TLine line;
  line.IsEntry = true;
  line.Key = k;
  line.Value = value;
  target->Lines.insert(insertAt, line);
  return true;
}

// Every entry of the key is removed, in any case, so a duplicate cannot show up once the first is
// gone.
bool TIniFile::DeleteKey(const QString& section, const QString& key) {
  TSection* found = FindSection(section);
  if (!found) return false;
  bool removed = false;
  qsizetype index;
  while ((index = FindEntry(*found, key.trimmed())) >= 0) {
    found->Lines.removeAt(index);
    removed = true;
  }
  return removed;
}

// Repeated headers were merged while parsing, so a name has one section; the index is rebuilt
// because every later section moves down by one.
void TIniFile::EraseSection(const QString& section) {
  const auto found = m_index.constFind(section.trimmed().toCaseFolded());
  if (found == m_index.constEnd()) return;
  m_sections.removeAt(found.value());
  RebuildIndex();
}

// The returned reference is valid only until m_sections changes again.
TIniFile::TSection& TIniFile::AppendSection(const QString& name) {
  m_sections.append(TSection{name, true, {}});
  m_index.insert(name.trimmed().toCaseFolded(), m_sections.size() - 1);
  return m_sections.last();
}

void TIniFile::RebuildIndex() {
  m_index.clear();
  for (qsizetype i = 0; i < m_sections.size(); ++i)
    if (m_sections[i].HasHeader) m_index.insert(m_sections[i].Name.trimmed().toCaseFolded(), i);
}

QString TIniFile::EncodeValue(const QString& value) {
  if (!NeedsQuotes(value)) return value;
  QString text;
  text.reserve(value.size() + 8);
  text += QLatin1Char('"');
  for (QChar c : value) {
    if (c == QLatin1Char('\\')) {
      text += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      text += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\r')) {
      text += QStringLiteral("\\r");
    } else if (IsControl(c) && c != QLatin1Char('\t')) {
      text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else {
      text += c;
    }
  }
  text += QLatin1Char('"');
  return text;
}

// Only text that starts and ends with '"' is decoded: the value "abc, written as ""abc", comes
// back as "abc. A final lone backslash is kept.
QString TIniFile::DecodeValue(const QString& text) {
  if (text.size() < 2 || text.front() != QLatin1Char('"') || text.back() != QLatin1Char('"'))
    return text;
  const QString inner = text.mid(1, text.size() - 2);
  QString value;
  value.reserve(inner.size());
  for (qsizetype i = 0; i < inner.size(); ++i) {
    const QChar c = inner[i];
    if (c != QLatin1Char('\\') || i + 1 >= inner.size()) {
      value += c;
      continue;
    }
    const QChar next = inner[i + 1];
    if (next == QLatin1Char('\\')) {
      value += QLatin1Char('\\');
      ++i;
    } else if (next == QLatin1Char('n')) {
      value += QLatin1Char('\n');
      ++i;
    } else if (next == QLatin1Char('r')) {
      value += QLatin1Char('\r');
      ++i;
    } else if (next == QLatin1Char('x') && i + 3 < inner.size() && HexDigit(inner[i + 2]) >= 0 &&
               HexDigit(inner[i + 3]) >= 0) {
      value += QChar(HexDigit(inner[i + 2]) * 16 + HexDigit(inner[i + 3]));
      i += 3;
    } else {
      // The backslash is kept, and the character after it is handled in the next round.
      value += c;  // an unknown escape is kept as written
    }
  }
  return value;
}

// Names are trimmed and case-folded, so "[Main]" and "[ main ]" are one section; the pointer is
// valid until m_sections changes.
TIniFile::TSection* TIniFile::FindSection(const QString& name) {
  const auto found = m_index.constFind(name.trimmed().toCaseFolded());
  return found == m_index.constEnd() ? nullptr : &m_sections[found.value()];
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
  // The non-const lookup does not change the object, so it is reused here.
  return const_cast<TIniFile*>(this)->FindSection(name);
}

// A linear scan that ignores case and returns the first entry of the key, or -1.
qsizetype TIniFile::FindEntry(const TSection& section, const QString& key) {
  for (qsizetype i = 0; i < section.Lines.size(); ++i) {
    const TLine& line = section.Lines[i];
    if (line.IsEntry && line.Key.compare(key, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// A missing file is not read-only, since it can be created; a file is read-only when the owner
// write bit is clear or this process cannot write it.
bool IsReadOnlyFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists()) return false;
  return !info.permissions().testFlag(QFileDevice::WriteOwner) || !info.isWritable();
}
