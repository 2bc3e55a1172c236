#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The translation service. Every text shown is written in English in the program and looked
// up in the loaded language file: "corvida_" + code + ".lng" (UTF-8) in the data folder's
// "Lng". Sections: "Language" (keys "Language", "LanguageExt", "LanguageVersion"),
// "Translations" (captions by control name), "Messages" and "Tips" (by English text).

enum class TLangSection { Language = 0, Translations = 1, Messages = 2, Tips = 3 };

// Section name for a section number; any number outside 0..3 means "Messages".
QString LanguageSectionName(int number);

// The language folder, with a trailing "/".
QString LanguageFolder();

// Initialises the service. When enabled, the file is explicitFile when given and existing;
// otherwise, when languageName is given, the first language file whose display name equals
// it ignoring case; otherwise, unless noDetection, SystemLanguageFile(). No file, or a file
// that cannot be read, disables the service: every lookup then gives its English text.
// Installs the lookup behind Tr().
void InitLanguage(bool enabled, const QString& explicitFile = {}, bool noDetection = false,
                  const QString& languageName = {});
bool LanguageInitialised();
bool LanguageEnabled();
// The loaded file, empty when none.
QString LanguageLoadedFile();
// The display name of the loaded language, "English" when none.
QString LanguageDisplayName();

// The current language code, two letters in lower case: the loaded file's "LanguageExt"
// (default "en"), or "en" when no file is loaded. Before any initialisation the message
// "Language has not been initialised" is shown.
QString LanguageCode();

// The translation of Key in Section, Default when there is none, when the translation is
// blank or when its number of "%s" differs from Default's. "~" becomes a tab and "^" a line
// break. Before any initialisation, shows "Language has not been initialised" and gives
// Default.
QString Translate(const QString& key, const QString& defaultText, const QString& section);
QString Translate(const QString& key, const QString& defaultText, int section);
QString TranslateCaption(const QString& controlName, const QString& english);
QString TranslateMessage(const QString& english);
QString TranslateTip(const QString& tip);
// The raw "Translations" value of a control name: empty when the service is off or the
// name has no translation.
QString TranslationValue(const QString& controlName);

// The display name of a language file: its "Language" value with "[" and "]" read as "("
// and ")"; empty when the file has none.
QString LanguageFileDisplayName(const QString& fileName);
// Menu entry text: name + " \t " + "[v" + the first five characters of the version + "]",
// or "?" in place of the bracket when the version is empty.
QString LanguageEntryText(const QString& name, const QString& version);
// The display name back from an entry text: cut at the first tab, "[" or "?", trimmed.
QString LanguageNameFromEntry(const QString& entry);
// The sorted entry texts of every language file, except those of the codes "po" and "xx"
// and files without a language name.
QStringList LanguageList();

// The language file that matches the system's language, or an empty text. English is the
// built-in language and never looks for a file. Otherwise the file for the three-letter
// code, then for the two-letter code (Spanish also as "sp"), then the only language file
// of the folder when there is exactly one.
QString SystemLanguageFile();
QString SystemLanguageFile(const QLocale& locale);

// Sets the window toolkit's own texts (standard buttons and dialogs) for the current code
// when it changed since the last call: back to English, then Qt's own translation of that
// language when Qt ships one. Returns whether the code changed.
bool SyncToolkitTexts();

// The language files' reading: lines trimmed, tabs read as blanks, blanks before the first
// "=" removed when " =" comes before it.
QStringList CleanLanguageLines(const QStringList& lines);
