#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Every argument is examined in order, ignoring letter case:
// "-noadmin" (accepted; there is no administrator check on Linux), "-trace" (the start-up
// trace), a name ending in ".cpj" (a project to open once start-up is complete) and a name
// ending in ".cue" or ".toc" (an image to burn once start-up is complete) or ".xml" (a VideoCD
// description to build an image from; it travels as the image does). A file that does
// not exist is ignored; with both a project and an image, the image is dropped; other
// arguments are ignored. File names are kept as absolute paths, so that they can be handed
// to a running instance whose working folder differs.
struct TCommandLine {
  bool TraceEnabled = false;
  bool SkipAdminCheck = false;
  QString PendingProjectFile;
  QString PendingImageFile;
};

// arguments: without the program's own name.
TCommandLine ParseCommandLine(const QStringList& arguments);
