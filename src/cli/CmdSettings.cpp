// corvida-cli settings: the window's preferences (Corvida.ini and the registry file) read and
// written from the command line, so that a batch user can set what the settings dialog sets.
#include <QTextStream>

#include "CliCommands.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"

namespace {

// Uses the stored value, falls back to the default when no valid value is stored, and gives an
// empty string when neither is valid, so --list always prints NAME= for such a setting.
QString TextOf(const TSettingItem& item) {
  const QVariant& value = item.Value().isValid() ? item.Value() : item.ValueDefault();
  return value.isValid() ? TSettings::ValueToText(value, item.DataType()) : QString();
}

}  // namespace

// Exactly one action runs; with no action the settings are listed, and only --set and --reset
// write the settings file.
int CmdSettings(const QStringList& arguments, TCliContext& context) {
  // The runner and its options are not needed: this command works on the saved settings alone.
  Q_UNUSED(context);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Lists, reads or changes the window's settings (Corvida.ini). Unlike the "
                     "other commands' --set, a value set here is saved."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("list"), QStringLiteral("Show every setting as NAME=VALUE.")});
  parser.addOption(
      {QStringLiteral("get"), QStringLiteral("Show the value of NAME."), QStringLiteral("NAME")});
  parser.addOption({QStringLiteral("set"), QStringLiteral("Save VALUE as the setting NAME."),
                    QStringLiteral("NAME=VALUE")});
  parser.addOption({QStringLiteral("reset"),
                    QStringLiteral("Put the setting NAME back to its default and save."),
                    QStringLiteral("NAME")});
  // Parsed directly, without AddCommonOptions or ParseOrUsage, so only the four actions and --help
  // are accepted; help is therefore printed here.
  if (!parser.parse(arguments)) return Usage(parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) {
    QTextStream(stdout) << CommandHelp(parser);
    return kExitOk;
  }
  if (!parser.positionalArguments().isEmpty())
    return Usage(QStringLiteral("settings takes no file"));
  // Counts the actions given; for example --get A --reset B gives 2 and is refused below.
  int actions = 0;
  for (const char* name : {"list", "get", "set", "reset"})
    actions += parser.isSet(QLatin1String(name)) ? 1 : 0;
  TSettings& settings = GuiSettings();
  QTextStream out(stdout);
  // Listing is the default, and --list combined with any other action is a usage error.
  if (actions == 0 || parser.isSet(QStringLiteral("list"))) {
    if (actions > 1) return Usage(QStringLiteral("--list stands alone"));
    for (int i = 0; i < settings.Settings().Count(); ++i) {
      const TSettingItem& item = *settings.Settings().Item(i);
      out << item.Name() << '=' << TextOf(item) << '\n';
    }
    return kExitOk;
  }
  if (actions > 1) return Usage(QStringLiteral("give one of --get, --set and --reset"));
  if (parser.isSet(QStringLiteral("get"))) {
    // The name is trimmed for the lookup, but the error message shows the value as typed.
    const TSettingItem* item = settings.Find(parser.value(QStringLiteral("get")).trimmed());
    if (!item)
      return Usage(
          QStringLiteral("\"%1\" is not a setting").arg(parser.value(QStringLiteral("get"))));
    out << TextOf(*item) << '\n';
    return kExitOk;
  }
  QString name;
  QVariant value;
  if (parser.isSet(QStringLiteral("set"))) {
    const QString assignment = parser.value(QStringLiteral("set"));
    // indexOf gives -1 without '=', and left(-1) then yields the whole text; the eq > 0 test below
    // refuses both that case and an empty name such as "=5".
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    name = assignment.left(eq).trimmed();
    const TSettingItem* item = eq > 0 ? settings.Find(name) : nullptr;
    if (!item)
      return Usage(QStringLiteral("--set takes NAME=VALUE with the name of a setting (\"%1\")")
                       .arg(assignment));
    // The value is everything after the first '=', so "A=x=y" sets A to "x=y".
    const QString text = assignment.mid(eq + 1).trimmed();
    // An empty text is a valid value only for a text setting.
    value = text.isEmpty() && item->DataType() == TSettingType::stString
                ? QVariant(QString())
                : TSettings::ValueFromText(text, item->DataType(), QVariant());
    // An invalid QVariant means the text could not be read as the setting's type, e.g. "abc" for a
    // number.
    if (!value.isValid())
      return Usage(QStringLiteral("\"%1\" is not a value of the setting %2").arg(text, name));
    // An empty refusal accepts the value; otherwise its text explains why this setting rejects it.
    if (const QString refusal = SettingValueRefusal(item->Name(), value); !refusal.isEmpty())
      return Usage(QStringLiteral("the setting %1 %2 (\"%3\")").arg(item->Name(), refusal, text));
    // The value is stored under the catalogue's own name, not the text as typed.
    name = item->Name();
  } else {
    const TSettingItem* item = settings.Find(parser.value(QStringLiteral("reset")).trimmed());
    if (!item)
      return Usage(
          QStringLiteral("\"%1\" is not a setting").arg(parser.value(QStringLiteral("reset"))));
    name = item->Name();
    value = item->ValueDefault();
  }
  // The value is saved at once; if saving fails the command exits with kExitFailure.
  settings.SetValue(name, value);
  if (!settings.Save()) {
    QTextStream(stderr) << "corvida-cli: the settings could not be saved in "
                        << settings.IniFileName() << ".\n";
    return kExitFailure;
  }
  return kExitOk;
}
