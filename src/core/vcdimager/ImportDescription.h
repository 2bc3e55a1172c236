#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "vcdimager/ProjectFile.h"
#include "vcdimager/UsefulMpeg.h"

// Any VideoCD description the image builder accepts, in particular one a rip wrote (ids such as
// "sequence-00", "entry-001", "segment-0000", "selection-01", "end-1"), read as a project
// document: the items with their entry points as chapters, the selections with their links and
// numeric keys, the user's files of the ISO 9660 part and the disc's options. RestoreProject
// then makes the editable project (every item analysed again).
//
// What the project model cannot express is refused with a message that names the element and
// its line: a play list of several items, a selection that plays nothing or what no item is,
// two selections playing the same item, a link to an unknown list, an entry at the time 0 (a
// description-only rip writes every chapter time as 0).
namespace ImportDescription {

// The most items, entries and lists a description may hold; more is refused (a VideoCD holds
// at most 1980 segments, 98 sequences and 500 entries).
inline constexpr int MaxElements = 5000;
// The deepest folder nesting of the file system taken.
inline constexpr int MaxFolderDepth = 16;

// Relative "src" paths are taken from `folder` (the description's).
std::optional<ELoadProjectError> Parse(const QByteArray& text, const QString& folder,
                                       TProjectDocument& doc);
std::optional<ELoadProjectError> Read(const QString& fileName, TProjectDocument& doc);

// A rip names the files it extracts after their place on the disc ("_extras_readme.txt" for
// EXTRAS/README.TXT), and the project's file tree names a file as the file is named. A file
// whose name differs from its name on the disc is reached through a symbolic link of that
// name, made in the folders of the disc below the description's links folder
// (LinkFolderFor); the document then names the link. The import makes that folder itself and
// marks it as the description's: a folder of that name that is a link, or that no import of
// the same description made, is not used, no link in it is followed, and nothing there is
// replaced. False with the reason when a link cannot be made.
bool LinkDiscNames(TProjectDocument& doc, const QString& descriptionFile, QString* error = nullptr);
// The folder LinkDiscNames is given for a description: beside it, "NAME_files".
QString LinkFolderFor(const QString& descriptionFile);

// The checks a file added to a project passes, for the items of an imported description (whose
// files a project's size and fingerprint do not vouch for): before the analysis, the file
// name's (an existing regular file with an MPEG extension; no device, no named pipe); after
// it, the acceptance gate with `input` (its disc type, mode and warning settings; the counts
// are those of `files` as the items join it). The TV system is the first video item's, as
// AdoptTvSystem makes it. A refused item's refusal names the file.
TProjectItemAnalyser WithAddChecks(TProjectItemAnalyser analyse,
                                   const MpegChecks::TAcceptanceInput& input,
                                   const TMpegFiles& files);

// A description does not name the TV system: the first video item's frame rate tells it.
// The options are left as they are when no item has a known rate.
void AdoptTvSystem(const TMpegFiles& files, TDiscOptions& options);

}  // namespace ImportDescription
