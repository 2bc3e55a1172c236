#pragma once

#include <QString>
#include <QXmlStreamReader>
#include <optional>

#include "model/DiscOptions.h"

// The disc options a VideoCD description carries (the <option>, <info> and <pvd> elements of
// <videocd>), read alike for a project file and for any description the image builder accepts.
namespace DiscOptionsXml {

// How the values are taken.
enum class TPolicy {
  // A project file this program wrote: a number outside its range or a text too long stops the
  // reading with an error on the stream that names the value, a yes is "true", and an element
  // inside a value is an error.
  Strict,
  // Any description: a value that is not a number keeps the default, a yes is "true", "1" or
  // "yes", elements inside a value are skipped, and a gap or margin option marks the gaps as
  // customised (a description has no such choice of its own).
  Lenient,
};

// The disc type of a <videocd> element's class and version; nothing for a type this program
// does not make.
std::optional<VideoCdType> DiscType(const QString& cls, const QString& version);

// Each reads the element whose start tag was just read, to its end, into the options.
void ReadOption(QXmlStreamReader& xml, TDiscOptions& options, TPolicy policy);
void ReadInfo(QXmlStreamReader& xml, TDiscOptions& options, TPolicy policy);
void ReadPvd(QXmlStreamReader& xml, TDiscOptions& options, TPolicy policy);

// The values of the rest of a description, taken the same way.
bool ToBool(QStringView text, TPolicy policy);
// The whole number, or the fallback when the text is not one.
int ToInt(QStringView text, int fallback);
// A whole number the program wrote: empty gives the fallback; anything else that is not a
// number from `low` to `high` raises an error on the stream (the first only) naming the value.
int StrictNumber(QXmlStreamReader& xml, const QString& text, int fallback, int low, int high,
                 const char* what);
// A text the program wrote, at most `limit` characters; a longer one raises an error.
QString StrictText(QXmlStreamReader& xml, const QString& text, qsizetype limit, const char* what);
// A value as an error shows it: at most 40 characters.
QString Shown(const QString& value);

}  // namespace DiscOptionsXml
