/*
 * Declared settings live as TSettingItem objects in a TSettingCollection owned by TSettings; each
 * item change calls the collection's callback, which TSettings turns into OnChange. Load reads two
 * INI files, the application file and the registry file, and gives each named item either its
 * stored value converted from text or its default. Save reads both files again, writes every
 * assigned value into them as text and saves only the files that took a write, showing a failure
 * once until a save succeeds. GuiSettings gives the program's one configured instance.
 */
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include "Version.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "platform/Folders.h"
#include "settings/IniFile.h"

namespace {

// Invalid and null variants both count as no value.
bool IsEmptyValue(const QVariant& value) { return !value.isValid() || value.isNull(); }

QString BlankGives(const QString& text, const QString& fallback) {
  return text.trimmed().isEmpty() ? fallback : text;
}

// Used both to write times and to read them back; reading also accepts the form without
// milliseconds.
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

}  // namespace

// --- TSettingItem ---

void TSettingItem::SetName(const QString& name) {
  // Setters call Changed only when the stored value differs, so redeclaring a setting with the
  // same name, type and storage raises no OnChange.
  if (name == m_name) return;
  m_name = name;
  Changed();
}

void TSettingItem::SetDataType(TSettingType type) {
  if (type == m_dataType) return;
  m_dataType = type;
  Changed();
}

void TSettingItem::SetStorage(TSettingStorage storage) {
  if (storage == m_storage) return;
  m_storage = storage;
  Changed();
}

bool TSettingItem::SetValue(const QVariant& value) {
  // An empty value on either side always counts as a change: an invalid value set over an invalid
  // one still calls Changed and returns true; only two equal non-empty values are skipped.
  if (!IsEmptyValue(m_value) && !IsEmptyValue(value) && m_value == value) return false;
  m_value = value;
  Changed();
  return true;
}

bool TSettingItem::SetValueDefault(const QVariant& value) {
  if (!IsEmptyValue(m_valueDefault) && !IsEmptyValue(value) && m_valueDefault == value)
    return false;
  m_valueDefault = value;
  Changed();
  return true;
}

void TSettingItem::Changed() {
  // An item without an owner, or an owner without a callback, changes silently.
  if (m_owner && m_owner->m_changed) m_owner->m_changed();
}

// --- TSettingCollection ---

TSettingItem* TSettingCollection::Add() {
  // Each item gets this collection as its owner, so its changes reach this collection's callback;
  // the collection owns it through unique_ptr.
  m_items.push_back(std::unique_ptr<TSettingItem>(new TSettingItem(this)));
  return m_items.back().get();
}

TSettingItem* TSettingCollection::Find(const QString& name) const {
  for (const auto& item : m_items) {
    // Linear and ignoring case; with duplicate names the first added wins.
    if (item->Name().compare(name, Qt::CaseInsensitive) == 0) return item.get();
  }
  return nullptr;
}

// --- TSettings ---

TSettings::TSettings()
    : m_settings([this] {
        // Forwards every item change to OnChange when one is set.
        if (OnChange) OnChange(this);
      }) {}

TSettingItem* TSettings::Declare(const QString& name, TSettingType type, TSettingStorage storage,
                                 const QVariant& defaultValue) {
  // Declaring again reuses the item found ignoring case, keeping its value and first spelling of
  // the name; type and storage are replaced, and an invalid defaultValue keeps the default already
  // set.
  TSettingItem* item = m_settings.Find(name);
  if (!item) {
    item = m_settings.Add();
    item->SetName(name);
  }
  item->SetDataType(type);
  item->SetStorage(storage);
  if (defaultValue.isValid()) item->SetValueDefault(defaultValue);
  return item;
}

void TSettings::SetApplicationKey(const QString& key) {
  // A blank key falls back to "Application"; SetApplicationIni below does the same for the
  // section.
  m_applicationKey = BlankGives(key, QStringLiteral("Application"));
}

void TSettings::SetApplicationIni(const QString& section) {
  m_applicationIni = BlankGives(section, QStringLiteral("Application"));
}

void TSettings::SetIniFileName(const QString& path) {
  // An empty path uses the running executable; only the name before the last dot is kept, e.g.
  // "/opt/app/corvida.bin" gives "corvida", and the file is corvida.ini in that name's config
  // folder.
  const QString source = path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
  QString name = QFileInfo(source).completeBaseName();
  if (name.isEmpty()) name = QStringLiteral("Application");
  m_iniFileName = Folders::AppConfigFolder(name) + name + QStringLiteral(".ini");
}

QString TSettings::RegistryKey() const {
  // Base and application keys are joined with a backslash, e.g. base "Software\A" and application
  // "B" give "Software\A\B"; an empty part is left out with no separator.
  if (m_baseKey.isEmpty()) return m_applicationKey;
  if (m_applicationKey.isEmpty()) return m_baseKey;
  return m_baseKey + QLatin1Char('\\') + m_applicationKey;
}

QString TSettings::RegistryFileName() const {
  // Without a file name of its own the global RegistryFileName() is used; the leading :: is needed
  // because this member has the same name.
  return m_registryFileName.isEmpty() ? ::RegistryFileName() : m_registryFileName;
}

bool TSettings::IniFileReadOnly() const { return IsReadOnlyFile(m_iniFileName); }

void TSettings::EnsureIniFileName() {
  if (m_iniFileName.isEmpty()) SetIniFileName(QString());
}

void TSettings::Load() {
  EnsureIniFileName();
  // Both files are read afresh on each Load; a missing file reads as empty, so every item then
  // gets its default.
  const TIniFile ini(m_iniFileName);
  const TIniFile registry(RegistryFileName());
  const QString registrySection = RegistrySection(m_rootKey, RegistryKey());
  for (int i = 0; i < m_settings.Count(); ++i) {
    TSettingItem* item = m_settings.Item(i);
    if (item->Name().isEmpty()) continue;
    const bool inFile = item->Storage() == TSettingStorage::ssIniFile;
    // Any storage other than ssIniFile is read from the registry file, in the section built from
    // the root key and RegistryKey().
    const TIniFile& source = inFile ? ini : registry;
    const QString& section = inFile ? m_applicationIni : registrySection;
    QVariant value = item->ValueDefault();
    // A stored text that does not convert also gives the default, through ValueFromText; an item
    // whose key is absent is reset to its default, so Load replaces values set earlier.
    if (source.ValueExists(section, item->Name())) {
      value = ValueFromText(source.ReadString(section, item->Name()), item->DataType(),
                            item->ValueDefault());
    }
    item->SetValue(value);
  }
}

bool TSettings::Save() {
  EnsureIniFileName();
  // A read-only file is reported on every call, unlike the failures below, and nothing is written.
  if (IniFileReadOnly()) {
    const QString fill = QStringLiteral("      \n\n    ") + m_iniFileName + QStringLiteral("\n\n");
    UserInterface().ShowMessage(
        TMsgKind::Error,
        QStringLiteral("\n") +
            FormatS(Tr(QStringLiteral(
                        "Unable to save the preferences as the file %s is in read-only mode.")),
                    fill) +
            QStringLiteral("    \n"));
    return false;
  }
  TIniFile ini;
  TIniFile registry;
  QString error;
  QString failedFile;
  bool ok = true;
  // Reading before writing keeps the files' other keys, sections and unread lines when they are
  // written back; a file that exists but cannot be opened stops the save.
  if (!ini.Load(m_iniFileName)) {
    ok = false;
    failedFile = m_iniFileName;
    error = QStringLiteral("The file cannot be read.");
  }
  // The registry file is read only when the INI file could be.
  if (ok && !registry.Load(RegistryFileName())) {
    ok = false;
    failedFile = RegistryFileName();
    error = QStringLiteral("The file cannot be read.");
  }
  if (ok) {
    const QString registrySection = RegistrySection(m_rootKey, RegistryKey());
    bool anyIni = false;
    bool anyRegistry = false;
    for (int i = 0; i < m_settings.Count(); ++i) {
      const TSettingItem* item = m_settings.Item(i);
      // A value never assigned stays out of the file; an empty text is written, so that
      // clearing a text is kept.
      if (item->Name().isEmpty() || !item->Value().isValid()) continue;
      if (item->Storage() == TSettingStorage::ssIniFile) {
        // WriteString refuses names the format cannot hold, so anyIni stays false when no item was
        // written and that file is not saved at all.
        anyIni |= ini.WriteString(m_applicationIni, item->Name(),
                                  ValueToText(item->Value(), item->DataType()));
      } else {
        QString text = ValueToText(item->Value(), item->DataType());
        // The registry keeps currency as a whole number.
        if (item->DataType() == TSettingType::stCurrency)
          text = QString::number(qRound64(item->Value().toDouble()));
        anyRegistry |= registry.WriteString(registrySection, item->Name(), text);
      }
    }
    // The INI file is saved first; when that fails, the registry file is not saved in this call.
    if (anyIni && !ini.Save(&error)) {
      ok = false;
      failedFile = m_iniFileName;
    } else if (anyRegistry && !registry.Save(&error)) {
      ok = false;
      failedFile = registry.FileName();
    }
  }
  if (ok) {
    // A success re-arms the message, so the next failure is shown again.
    m_saveFailureShown = false;
    return true;
  }
  // Only the first of consecutive failures is shown.
  if (!m_saveFailureShown) {
    m_saveFailureShown = true;
    UserInterface().ShowMessage(
        TMsgKind::Error,
        QStringLiteral("\n") +
            FormatS(Tr(QStringLiteral("Unable to save the preferences in the file %s.")),
                    QStringLiteral("\n\n    ") + failedFile + QStringLiteral("\n\n")) +
            QStringLiteral("\n    ") + error + QStringLiteral("\n"));
  }
  return false;
}

TSettingItem* TSettings::Require(const QString& name) const {
  TSettingItem* item = m_settings.Find(name);
  // An undeclared name only warns; callers get null, so the getters below give an invalid QVariant
  // and the setters do nothing.
  if (!item) qWarning("Corvida: the setting \"%s\" is not declared", qUtf8Printable(name));
  return item;
}

QVariant TSettings::GetValue(const QString& name) const {
  const TSettingItem* item = Require(name);
  return item ? item->Value() : QVariant();
}

void TSettings::SetValue(const QString& name, const QVariant& value) {
  if (TSettingItem* item = Require(name)) item->SetValue(value);
}

QVariant TSettings::GetDefault(const QString& name) const {
  const TSettingItem* item = Require(name);
  return item ? item->ValueDefault() : QVariant();
}

void TSettings::SetDefault(const QString& name, const QVariant& value) {
  if (TSettingItem* item = Require(name)) item->SetValueDefault(value);
}

QString TSettings::ValueToText(const QVariant& value, TSettingType type) {
  switch (type) {
    // Booleans are stored as "1" and "0"; numbers use the C locale and the shortest round-trip
    // form, so 0.1 is "0.1" whatever the user's locale.
    case TSettingType::stBoolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TSettingType::stInteger: return QString::number(value.toInt());
    case TSettingType::stCurrency:
    case TSettingType::stFloat:
      return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Dates and times use ISO forms; a time is written like "08:05:03.250".
    case TSettingType::stDate: return value.toDate().toString(Qt::ISODate);
    case TSettingType::stDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case TSettingType::stTime: return value.toTime().toString(kTimeFormat);
    case TSettingType::stString: return value.toString();
  }
  return value.toString();
}

QVariant TSettings::ValueFromText(const QString& text, TSettingType type,
                                  const QVariant& defaultValue) {
  // Text is taken untrimmed; an empty text gives the default.
  if (type == TSettingType::stString) return text.isEmpty() ? defaultValue : QVariant(text);
  const QString t = text.trimmed();
  bool ok = false;
  switch (type) {
    case TSettingType::stBoolean: {
      // Any whole number other than 0 reads as true, e.g. "2"; text such as "true" does not
      // convert and gives the default.
      const int number = t.toInt(&ok);
      return ok ? QVariant(number != 0) : defaultValue;
    }
    case TSettingType::stInteger: {
      const int number = t.toInt(&ok);
      return ok ? QVariant(number) : defaultValue;
    }
    case TSettingType::stCurrency:
    case TSettingType::stFloat: {
      // Parsed with the C locale, matching ValueToText.
      const double number = QLocale::c().toDouble(t, &ok);
      return ok ? QVariant(number) : defaultValue;
    }
    case TSettingType::stDate: {
      const QDate date = QDate::fromString(t, Qt::ISODate);
      return date.isValid() ? QVariant(date) : defaultValue;
    }
    case TSettingType::stDateTime: {
      const QDateTime dateTime = QDateTime::fromString(t, Qt::ISODateWithMs);
      return dateTime.isValid() ? QVariant(dateTime) : defaultValue;
    }
    case TSettingType::stTime: {
      QTime time = QTime::fromString(t, kTimeFormat);
      if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
      return time.isValid() ? QVariant(time) : defaultValue;
    }
    case TSettingType::stString: break;
  }
  return defaultValue;
}

QString ShortProgramVersion() {
  const QStringList parts =
      QStringLiteral(CORVIDA_VERSION).split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("version");
  return parts.size() == 1 ? parts[0] : parts[0] + QLatin1Char('.') + parts[1];
}

namespace {
class TGuiSettingsStore : public TSettings {
 public:
  TGuiSettingsStore() {
    // INI items go to section "Corvida" of Corvida.ini; the registry key ends in "Corvida\" plus
    // ShortProgramVersion(), so versions that differ in their first two parts read different
    // registry values.
    SetRootKey(TRootKeys::rkHKEY_CURRENT_USER);
    SetBaseKey(QStringLiteral("Software\\Orrery.Works"));
    SetApplicationIni(QStringLiteral("Corvida"));
    SetApplicationKey(QStringLiteral("Corvida\\") + ShortProgramVersion());
    SetIniFileName(QStringLiteral("Corvida"));
  }
};
}  // namespace

TSettings& GuiSettings() {
  // Built on first call and shared from then on.
  static TGuiSettingsStore settings;
  return settings;
}
