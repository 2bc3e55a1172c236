#pragma once

#include <QString>

#include "iso/IsoDiscFolders.h"
#include "model/VcdProperties.h"

struct TMinfoParam;

// What the project commands share: the generated part of the disc's file tree for a disc's
// options, the program's "Made with" text, and the plain reason of a refused analysis.
namespace CliProject {

// The options the generated folders of the file tree depend on, from a disc's values.
TIsoDiscOptions DiscOptions(const TDiscOptions& options);
// "Corvida v" + the version.
QString MadeWithText();
// Why an analysis gave no item, in plain words naming the file: its failure text, the size
// refusal, or what the file-name checks refused without a word (a missing file, a name
// without an MPEG extension).
QString RefusalText(const TMinfoParam& param);
// Prints an error on standard error ("error: " + the text) and returns the failure code.
int Fail(const QString& text);

}  // namespace CliProject
