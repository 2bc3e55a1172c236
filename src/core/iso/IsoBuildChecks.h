#pragma once

#include <QString>

class TIsoTreeNode;

// What the image builder would refuse in the disc's file tree, found before it runs: the
// builder stops with a bare "not a valid iso pathname" or "already exists" otherwise, or reads
// a mixed-mode file it cannot place.
namespace IsoBuildChecks {

// VCDImager 2.0.1 writes ISO 9660 level 1 names only, whatever the naming mode of the tree:
// a folder of 1 to 8 letters, digits or "_"; a file the same, a point, and at most 3 more
// (lower case is raised by the builder).
bool BuilderAcceptsName(const QString& name, bool isFolder);

// The first refusal of the user's part of the tree (the root given), empty when the builder
// will take it: a source file that is missing or not a plain file, a mixed-mode file whose size
// on disk is not a positive multiple of 2336 bytes, a name the builder does not accept (checked
// when levelOneNames is set, as for the 2.0 tools), or two names of one folder that are the
// same for the builder. Each names the file or folder as the tree shows its path.
QString TreeRefusal(const TIsoTreeNode* root, bool levelOneNames);

}  // namespace IsoBuildChecks
