/*
 * Keeps the process-wide translator in a function-local static and applies it in Tr, which also
 * turns ~ and ^ into a tab and a line break. FormatS fills each %s in turn from a list.
 */
#include "base/Translate.h"

#include <QStringList>

namespace {
TTranslator& Translator() {
  static TTranslator translator;
  return translator;
}
}  // namespace

QString Tr(const QString& english) {
  QString text = Translator() ? Translator()(english) : english;
  text.replace(QLatin1Char('~'), QLatin1Char('\t'));
  text.replace(QLatin1Char('^'), QLatin1Char('\n'));
  return text;
}

void SetTranslator(TTranslator translator) { Translator() = std::move(translator); }

QString FormatS(const QString& format, const QStringList& args) {
  QString result;
  result.reserve(format.size() + 32);
  int next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
        format[i + 1] == QLatin1Char('s')) {
      // A %s beyond the list is dropped: "%s and %s" with the one argument "a" gives "a and ".
      if (next < args.size()) result += args[next];
      ++next;
      ++i;
    } else {
      result += format[i];
    }
  }
  return result;
}

QString FormatS(const QString& format, const QString& arg) {
  return FormatS(format, QStringList{arg});
}
