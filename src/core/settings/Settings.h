#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "settings/UsefulRegistry.h"

// The store of the user's preferences: named, typed settings, each with a current and a
// default value, each kept either in the settings file or in the registry (Registry.ini).

enum class TSettingType {
  stBoolean,
  stCurrency,
  stDate,
  stDateTime,
  stFloat,
  stInteger,
  stString,
  stTime
};

enum class TSettingStorage { ssRegistry, ssIniFile };

class TSettingCollection;

class TSettingItem {
 public:
  TSettingItem(const TSettingItem&) = delete;
  TSettingItem& operator=(const TSettingItem&) = delete;

  const QString& Name() const { return m_name; }
  TSettingType DataType() const { return m_dataType; }
  TSettingStorage Storage() const { return m_storage; }
  const QVariant& Value() const { return m_value; }
  const QVariant& ValueDefault() const { return m_valueDefault; }

  // Every change notifies the collection, which fires the store's OnChange.
  void SetName(const QString& name);
  void SetDataType(TSettingType type);
  void SetStorage(TSettingStorage storage);
  // Both store the new value only when the old or the new one is empty, or when they
  // differ, and notify only then. Returns whether the value was stored.
  bool SetValue(const QVariant& value);
  bool SetValueDefault(const QVariant& value);

 private:
  friend class TSettingCollection;
  explicit TSettingItem(TSettingCollection* owner) : m_owner(owner) {}
  void Changed();

  TSettingCollection* m_owner;
  QString m_name;
  TSettingType m_dataType = TSettingType::stString;
  TSettingStorage m_storage = TSettingStorage::ssIniFile;
  QVariant m_value;
  QVariant m_valueDefault;
};

// The ordered items of a store.
class TSettingCollection {
 public:
  explicit TSettingCollection(std::function<void()> changed) : m_changed(std::move(changed)) {}
  TSettingCollection(const TSettingCollection&) = delete;
  TSettingCollection& operator=(const TSettingCollection&) = delete;

  int Count() const { return int(m_items.size()); }
  TSettingItem* Item(int index) const { return m_items[size_t(index)].get(); }
  TSettingItem* Add();
  // The first item whose name equals name ignoring case, or nullptr.
  TSettingItem* Find(const QString& name) const;

 private:
  friend class TSettingItem;
  std::function<void()> m_changed;
  std::vector<std::unique_ptr<TSettingItem>> m_items;
};

class TSettings {
 public:
  TSettings();
  virtual ~TSettings() = default;
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  TSettingCollection& Settings() { return m_settings; }
  const TSettingCollection& Settings() const { return m_settings; }

  // Declares an item with its type and storage (the catalogue does this once for the whole
  // program, pages for their own names). Declaring a name again updates its type and
  // storage and keeps its values; a valid defaultValue replaces the default.
  TSettingItem* Declare(const QString& name, TSettingType type,
                        TSettingStorage storage = TSettingStorage::ssIniFile,
                        const QVariant& defaultValue = {});

  TRootKeys RootKey() const { return m_rootKey; }
  void SetRootKey(TRootKeys root) { m_rootKey = root; }
  const QString& BaseKey() const { return m_baseKey; }
  void SetBaseKey(const QString& key) { m_baseKey = key; }
  // An empty or blank text gives "Application".
  const QString& ApplicationKey() const { return m_applicationKey; }
  void SetApplicationKey(const QString& key);
  // The section of the settings file; the same rule.
  const QString& ApplicationIni() const { return m_applicationIni; }
  void SetApplicationIni(const QString& section);
  // Setting a path keeps only its file name without extension, N, and uses N + ".ini" in
  // the per-user folder N (Folders::AppConfigFolder); an empty path means the program's own.
  // Reading gives the full path of the file used (empty until set or until the first Load or
  // Save, which use the program's own name).
  const QString& IniFileName() const { return m_iniFileName; }
  void SetIniFileName(const QString& path);
  // BaseKey + "\" + ApplicationKey, or just the non-empty one.
  QString RegistryKey() const;
  // The registry file; empty means the program's registry (UsefulRegistry).
  void SetRegistryFileName(const QString& fileName) { m_registryFileName = fileName; }
  QString RegistryFileName() const;

  std::function<void(TSettings*)> OnChange;

  // Reads every item from its storage in collection order. A missing value, a value that
  // does not read as its type, and an empty text give the default.
  void Load();
  // Writes every item that has a value. A read-only settings file saves nothing and shows
  // its box each time; any other failure is shown once until a save succeeds again.
  bool Save();
  bool IniFileReadOnly() const;

  TSettingItem* Find(const QString& name) const { return m_settings.Find(name); }
  QVariant GetValue(const QString& name) const;
  void SetValue(const QString& name, const QVariant& value);
  QVariant GetDefault(const QString& name) const;
  void SetDefault(const QString& name, const QVariant& value);

  bool GetBool(const QString& name) const { return GetValue(name).toBool(); }
  int GetInt(const QString& name) const { return GetValue(name).toInt(); }
  QString GetString(const QString& name) const { return GetValue(name).toString(); }

  // The text forms of the files: Booleans "1" and "0", integers in decimal, floats in the C
  // locale's shortest exact form, dates, date-times and times in ISO form.
  static QString ValueToText(const QVariant& value, TSettingType type);
  // A text that does not read as the type, and an empty text, give defaultValue.
  static QVariant ValueFromText(const QString& text, TSettingType type,
                                const QVariant& defaultValue);

 private:
  TSettingItem* Require(const QString& name) const;
  void EnsureIniFileName();

  TSettingCollection m_settings;
  TRootKeys m_rootKey = TRootKeys::rkHKEY_CURRENT_USER;
  QString m_baseKey = QStringLiteral("Software");
  QString m_applicationKey = QStringLiteral("Application");
  QString m_applicationIni = QStringLiteral("Application");
  QString m_iniFileName;
  QString m_registryFileName;
  bool m_saveFailureShown = false;
};

// Major and minor number of the program's version ("0.1"), "version" when none is known.
QString ShortProgramVersion();

// The program's store: settings file "Corvida.ini" (section "Corvida") in the settings
// folder, registry key "Software\Orrery.Works\Corvida\<short version>" of the current user.
TSettings& GuiSettings();
