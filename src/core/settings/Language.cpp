/*
 * Keeps one process-wide language state: InitLanguage picks a language file, ReadTable parses it
 * through TIniFile in raw mode into a table of lower-cased section and key names, and every
 * Translate variant looks texts up in that table, falling back to the English text passed in. The
 * listing helpers read each language file of the folder on their own, without touching the loaded
 * table. SyncToolkitTexts follows the loaded code with a Qt translator for the toolkit's standard
 * texts. Lookups before InitLanguage show an error message but still return the English text.
 */
#include "settings/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "base/Translate.h"
#include "base/UserInterface.h"
#include "platform/Folders.h"
#include "settings/IniFile.h"

namespace {

// Prefix of every language file name: files are named kProgramName + "_" + code + ".lng".
const QString kProgramName = QStringLiteral("corvida");

using TTable = QHash<QString, QHash<QString, QString>>;

// The one state behind all functions here; Enabled turns false whenever no file could be chosen or
// read, and Table and LoadedFile are then emptied.
struct TLanguageState {
  bool Initialised = false;
  bool Enabled = false;
  QString LoadedFile;
  TTable Table;
  QString ToolkitCode;  // the code whose toolkit texts are set
  // Owns the Qt translator installed for ToolkitCode, null when none is installed; it is taken out
  // of the application before it is destroyed.
  std::unique_ptr<QTranslator> ToolkitTranslator;
};

// Created on first use, so the state exists whenever any function here first needs it.
TLanguageState& State() {
  static TLanguageState state;
  return state;
}

void ShowNotInitialised() {
  UserInterface().ShowMessage(TMsgKind::Error, QStringLiteral("Language has not been initialised"));
}

// Reads a language file into a table; false when it cannot be opened.
bool ReadTable(const QString& fileName, TTable& table) {
  bool opened = false;
  const QByteArray bytes = TIniFile::ReadFileBytes(fileName, &opened);
  if (!opened) return false;
  TIniFile ini(TIniFile::TValueMode::Raw);
  // Lines go through CleanLanguageLines before parsing, so "Key = Value" reaches the parser as
  // "Key=Value".
  ini.ParseLines(CleanLanguageLines(TIniFile::SplitLines(bytes)));
  // Cleared only after the file opened, so a failed read leaves the caller's table as it was.
  table.clear();
  for (const QString& section : ini.Sections()) {
    // Names are lower-cased here and in TableValue so that both sides agree; Entries gives only
    // the first of duplicate keys.
    QHash<QString, QString>& target = table[section.toLower()];
    for (const auto& entry : ini.Entries(section))
      target.insert(entry.first.toLower(), entry.second);
  }
  return true;
}

// A missing section or key gives defaultValue, while a key that is present with an empty value
// gives an empty text.
QString TableValue(const TTable& table, const QString& section, const QString& key,
                   const QString& defaultValue = {}) {
  const auto s = table.constFind(section.toLower());
  if (s == table.constEnd()) return defaultValue;
  const auto v = s->constFind(key.toLower());
  return v == s->constEnd() ? defaultValue : *v;
}

// Brackets become parentheses so that LanguageNameFromEntry, which cuts an entry at the first "[",
// gets the whole name back; e.g. "Deutsch [CH]" becomes "Deutsch (CH)".
QString DisplayName(const TTable& table) {
  QString name =
      TableValue(table, QStringLiteral("Language"), QStringLiteral("Language")).trimmed();
  name.replace(QLatin1Char('['), QLatin1Char('('));
  name.replace(QLatin1Char(']'), QLatin1Char(')'));
  return name;
}

// Full paths of the folder's regular files matching "corvida_*.lng", sorted by name; this order
// decides which file InitLanguage's name search finds first.
QStringList LanguageFiles() {
  QDir folder(LanguageFolder());
  QStringList files;
  for (const QString& name :
       folder.entryList({kProgramName + QStringLiteral("_*.lng")}, QDir::Files, QDir::Name))
    files.append(folder.filePath(name));
  return files;
}

bool LoadFile(const QString& fileName) {
  TLanguageState& state = State();
  // A request for the file already loaded succeeds without rereading it; an empty LoadedFile never
  // matches, so a first load always reads.
  if (!state.LoadedFile.isEmpty() && state.LoadedFile == fileName) return true;
  TTable table;
  // The table is read into a local first, so a file that cannot be opened leaves the previous
  // language in place.
  if (!ReadTable(fileName, table)) return false;
  state.Table = std::move(table);
  state.LoadedFile = fileName;
  return true;
}

// Counts non-overlapping "%s"; e.g. "%s of %s" gives 2.
qsizetype CountS(const QString& text) { return text.count(QStringLiteral("%s")); }

// Values cannot hold tabs or line breaks (CleanLanguageLines turns tabs into blanks and lines end
// at breaks), so "~" and "^" stand for them; e.g. "A^B" becomes two lines.
QString ApplyMarks(QString text) {
  text.replace(QLatin1Char('~'), QLatin1Char('\t'));
  text.replace(QLatin1Char('^'), QLatin1Char('\n'));
  return text;
}

// Qt's translation file for a language code of the language files.
QString QtLocaleFor(const QString& code) {
  // Maps codes the language files use to the names of Qt's translations, e.g. "sp" to "es" and
  // "br" to "pt_BR"; a code not listed, such as "de", is used as it stands.
  static const QHash<QString, QString> names = {{QStringLiteral("sp"), QStringLiteral("es")},
                                                {QStringLiteral("br"), QStringLiteral("pt_BR")},
                                                {QStringLiteral("tw"), QStringLiteral("zh_TW")},
                                                {QStringLiteral("cn"), QStringLiteral("zh_CN")},
                                                {QStringLiteral("cz"), QStringLiteral("cs")},
                                                {QStringLiteral("dk"), QStringLiteral("da")},
                                                {QStringLiteral("se"), QStringLiteral("sv")},
                                                {QStringLiteral("po"), QStringLiteral("pt")},
                                                {QStringLiteral("no"), QStringLiteral("nb")},
                                                {QStringLiteral("in"), QStringLiteral("id")}};
  return names.value(code, code);
}

}  // namespace

QString LanguageSectionName(int number) {
  // Number 2 has no label of its own and reaches "Messages" through the default.
  switch (number) {
    case 0: return QStringLiteral("Language");
    case 1: return QStringLiteral("Translations");
    case 3: return QStringLiteral("Tips");
    default: return QStringLiteral("Messages");
  }
}

QString LanguageFolder() { return Folders::DataSubFolder(QStringLiteral("Lng")); }

void InitLanguage(bool enabled, const QString& explicitFile, bool noDetection,
                  const QString& languageName) {
  TLanguageState& state = State();
  // Initialised is set even when the service is off, so later lookups give English without the
  // not-initialised message.
  state.Initialised = true;
  state.Enabled = enabled;
  if (enabled) {
    QString file;
    // An explicit file that is missing or not a regular file is no error: the search goes on with
    // languageName, and detection runs only when languageName is blank too.
    if (!explicitFile.isEmpty() && QFileInfo(explicitFile).isFile()) {
      file = explicitFile;
    } else if (!languageName.trimmed().isEmpty()) {
      // Each candidate is read in full to get its display name; the first in file-name order that
      // matches the trimmed languageName ignoring case is taken.
      for (const QString& candidate : LanguageFiles()) {
        if (LanguageFileDisplayName(candidate).compare(languageName.trimmed(),
                                                       Qt::CaseInsensitive) == 0) {
          file = candidate;
          break;
        }
      }
    } else if (!noDetection) {
      file = SystemLanguageFile();
    }
    // An empty choice or a failed read turns the service off though enabled was asked for; any
    // LoadedFile left from an earlier call is then emptied below.
    if (file.isEmpty() || !LoadFile(file)) state.Enabled = false;
  }
  if (!state.Enabled) {
    state.Table.clear();
    state.LoadedFile.clear();
  }
  // Set in both cases; when the service is off the lookup still runs and returns the English text.
  SetTranslator([](const QString& english) { return TranslateMessage(english); });
}

bool LanguageInitialised() { return State().Initialised; }
bool LanguageEnabled() { return State().Enabled; }
QString LanguageLoadedFile() { return State().LoadedFile; }

QString LanguageDisplayName() {
  const TLanguageState& state = State();
  // A disabled service, or a file with no "Language" value, reads as "English".
  const QString name = state.Enabled ? DisplayName(state.Table) : QString();
  return name.isEmpty() ? QStringLiteral("English") : name;
}

QString LanguageCode() {
  const TLanguageState& state = State();
  // The message is shown but the call still answers, with "en", since Enabled is false before
  // initialisation.
  if (!state.Initialised) ShowNotInitialised();
  if (!state.Enabled || state.LoadedFile.isEmpty()) return QStringLiteral("en");
  // The "en" default applies only when the key is missing; a blank "LanguageExt" value gets "en"
  // through the check below.
  const QString code = TableValue(state.Table, QStringLiteral("Language"),
                                  QStringLiteral("LanguageExt"), QStringLiteral("en"))
                           .trimmed()
                           .toLower();
  return code.isEmpty() ? QStringLiteral("en") : code;
}

QString Translate(const QString& key, const QString& defaultText, const QString& section) {
  const TLanguageState& state = State();
  if (!state.Initialised) {
    ShowNotInitialised();
    return ApplyMarks(defaultText);
  }
  QString result = defaultText;
  if (state.Enabled && !state.Table.isEmpty())
    result = TableValue(state.Table, section, key.trimmed(), defaultText);
  // Trimming comes before the checks, so a value of blanks counts as empty; e.g. default "Deleted
  // %s files" against a translation without "%s" falls back to the default, which then goes out
  // untrimmed.
  result = result.trimmed();
  // A translation that would break the filling of "%s" is not used.
  if (result.isEmpty() || CountS(result) != CountS(defaultText)) result = defaultText;
  return ApplyMarks(result);
}

QString Translate(const QString& key, const QString& defaultText, int section) {
  return Translate(key, defaultText, LanguageSectionName(section));
}

QString TranslateCaption(const QString& controlName, const QString& english) {
  return Translate(controlName, english, QStringLiteral("Translations"));
}

// Messages are keyed by their English text, which is also the fallback.
QString TranslateMessage(const QString& english) {
  return Translate(english, english, QStringLiteral("Messages"));
}

// Tips, like messages, are keyed by their own English text.
QString TranslateTip(const QString& tip) { return Translate(tip, tip, QStringLiteral("Tips")); }

// Unlike Translate it neither checks initialisation nor replaces "~" and "^", leaving those marks
// for the caller.
QString TranslationValue(const QString& controlName) {
  const TLanguageState& state = State();
  if (!state.Enabled) return {};
  return TableValue(state.Table, QStringLiteral("Translations"), controlName.trimmed());
}

// Reads the file afresh, apart from the loaded language; a file that cannot be opened gives an
// empty text, as does one without a name.
QString LanguageFileDisplayName(const QString& fileName) {
  TTable table;
  if (!ReadTable(fileName, table)) return {};
  return DisplayName(table);
}

QString LanguageEntryText(const QString& name, const QString& version) {
  const QString v = version.trimmed();
  // Example: name "Deutsch" with version "abcdefgh" gives "Deutsch \t [vabcde]"; a blank version
  // gives "Deutsch \t ?".
  return name + QStringLiteral(" \t ") +
         (v.isEmpty() ? QStringLiteral("?") : QStringLiteral("[v") + v.left(5) + QLatin1Char(']'));
}

QString LanguageNameFromEntry(const QString& entry) {
  qsizetype cut = entry.size();
  // The earliest of the three marks wins; e.g. "Deutsch \t ?" is cut at the tab and trimmed to
  // "Deutsch", and an entry without any mark comes back whole, trimmed.
  for (QChar mark : {QLatin1Char('\t'), QLatin1Char('['), QLatin1Char('?')}) {
    const qsizetype at = entry.indexOf(mark);
    if (at >= 0 && at < cut) cut = at;
  }
  return entry.left(cut).trimmed();
}

QStringList LanguageList() {
  QStringList entries;
  for (const QString& file : LanguageFiles()) {
    // The file name is compared in lower case, so "Corvida_PO.lng" is skipped as well.
    const QString base = QFileInfo(file).fileName().toLower();
    if (base == kProgramName + QStringLiteral("_po.lng") ||
        base == kProgramName + QStringLiteral("_xx.lng"))
      continue;
    TTable table;
    // Unreadable files and files without a display name are left out silently.
    if (!ReadTable(file, table)) continue;
    const QString name = DisplayName(table);
    if (name.isEmpty()) continue;
    entries.append(LanguageEntryText(
        name, TableValue(table, QStringLiteral("Language"), QStringLiteral("LanguageVersion"))));
  }
  // Sorted by the whole entry text, which starts with the display name.
  entries.sort();
  return entries;
}

QString SystemLanguageFile() { return SystemLanguageFile(QLocale::system()); }

QString SystemLanguageFile(const QLocale& locale) {
  const QLocale::Language language = locale.language();
  // C, any-language and English locales give no file, so such a system runs with the built-in
  // English.
  if (language == QLocale::C || language == QLocale::AnyLanguage || language == QLocale::English)
    return {};
  QStringList codes;
  // The three-letter code is tried first, then the two-letter code, then the extra aliases below;
  // codes that come back empty are skipped in the loop.
  codes.append(QLocale::languageToCode(language, QLocale::ISO639Part2).toLower());
  const QString two = QLocale::languageToCode(language, QLocale::ISO639Part1).toLower();
  codes.append(two);
  // Spanish files may also carry "sp", the code the language files use for Spanish (see
  // QtLocaleFor).
  if (two == QLatin1String("es")) codes.append(QStringLiteral("sp"));
  if (two == QLatin1String("po")) codes.append(QStringLiteral("pl"));
  const QString folder = LanguageFolder();
  for (const QString& code : std::as_const(codes)) {
    if (code.isEmpty()) continue;
    // Built by plain concatenation, which relies on LanguageFolder's trailing separator.
    const QString file = folder + kProgramName + QLatin1Char('_') + code + QStringLiteral(".lng");
    if (QFileInfo(file).isFile()) return file;
  }
  const QStringList files = LanguageFiles();
  // When no code matches, a folder holding exactly one language file uses it; none or several give
  // an empty text, leaving English.
  return files.size() == 1 ? files.first() : QString();
}

bool SyncToolkitTexts() {
  TLanguageState& state = State();
  const QString code = LanguageCode();
  // ToolkitCode starts empty and LanguageCode never answers with an empty code, so the first call
  // always goes on.
  if (code == state.ToolkitCode) return false;
  state.ToolkitCode = code;
  // The previous translator comes out first, so switching to English or an unknown code leaves the
  // toolkit in English.
  if (state.ToolkitTranslator) {
    QCoreApplication::removeTranslator(state.ToolkitTranslator.get());
    state.ToolkitTranslator.reset();
  }
  static const QStringList known = {
      QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("in"), QStringLiteral("ru"),
      QStringLiteral("pt"), QStringLiteral("tr"), QStringLiteral("de"), QStringLiteral("nl"),
      QStringLiteral("el"), QStringLiteral("no"), QStringLiteral("br"), QStringLiteral("hu"),
      QStringLiteral("pl"), QStringLiteral("sp"), QStringLiteral("es"), QStringLiteral("tw"),
      QStringLiteral("cn"), QStringLiteral("cz"), QStringLiteral("dk"), QStringLiteral("hr"),
      QStringLiteral("it"), QStringLiteral("po"), QStringLiteral("se")};
  // Codes without a toolkit translation, and calls made before the application object exists,
  // still count as a change: the code is already recorded, so they are not retried until it
  // changes again.
  if (code == QLatin1String("en") || !known.contains(code) || !QCoreApplication::instance())
    return true;
  auto translator = std::make_unique<QTranslator>();
  // Looks for "qtbase_" plus the mapped locale in Qt's translations folder, e.g. "sp" loads
  // qtbase_es; when loading fails nothing is installed and the unique_ptr frees the translator.
  if (translator->load(QStringLiteral("qtbase_") + QtLocaleFor(code),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The application keeps only a pointer; the state's unique_ptr owns the object, which is why
    // it is removed before the reset above.
    QCoreApplication::installTranslator(translator.get());
    state.ToolkitTranslator = std::move(translator);
  }
  return true;
}

QStringList CleanLanguageLines(const QStringList& lines) {
  QStringList cleaned;
  cleaned.reserve(lines.size());
  for (const QString& line : lines) {
    QString text = line.trimmed();
    // Tabs become blanks after trimming, so a tab between key and "=" is removed like a blank,
    // while a tab inside a value stays as a blank.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const qsizetype spaced = text.indexOf(QStringLiteral(" ="));
    // Holds only when a blank stands right before the first "=", since an earlier " =" would
    // contain that "="; e.g. "Caption  =Hello" has "=" at 9 and " =" at 8, the loop walks back to
    // 7, and removing two characters gives "Caption=Hello". Blanks after "=" stay.
    if (equals > 0 && spaced >= 0 && spaced < equals) {
      qsizetype start = equals;
      while (start > 0 && text[start - 1] == QLatin1Char(' ')) --start;
      text.remove(start, equals - start);
    }
    cleaned.append(text);
  }
  return cleaned;
}
