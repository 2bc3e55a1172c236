/*
 * Finds, before the image builder runs, the first thing it would refuse in the user's part of the
 * disc tree, and words it as a two-line message that names the node by its shown path. TreeRefusal
 * starts NodeRefusal at the root. NodeRefusal checks one folder's children for clashing upper-case
 * names, for names the builder rejects and for unusable source files (through SourceRefusal). Only
 * then does it descend into each subfolder, so a folder's own problems are reported before deeper
 * ones.
 */
#include "iso/IsoBuildChecks.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "base/Translate.h"
#include "iso/IsoFileData.h"
#include "iso/IsoTreeNode.h"

namespace IsoBuildChecks {

namespace {

// The path of a node as the tree shows it: the texts below the root, joined by "/".
QString ShownPath(const TIsoTreeNode* node) {
  QString path;
  // Walks up to the root, putting each text in front; the root's own text is left out, so a node
  // just below the root gives "/NAME" and the root itself gives "/".
  for (const TIsoTreeNode* n = node; n && !n->IsRoot(); n = n->Parent())
    path = n->Text() + (path.isEmpty() ? QString() : QLatin1Char('/') + path);
  return QLatin1Char('/') + path;
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString SourceRefusal(const TIsoTreeNode* node) {
  const QFileInfo source(node->Origin());
  // A readable plain file is refused only when it is marked mixed mode and its size is not a
  // positive multiple of the form 2 sector size: 4672 bytes passes, 4700 does not.
  if (source.isFile() && source.isReadable()) {
    if (node->MixedMode() && !TIsoFileData::MixedModeAllowed(source.size()))
      return FormatS(Tr(QStringLiteral(
                         "The file %s of the ISO 9660 part is a mixed-mode (form 2) file, but "
                         "its size (%s bytes) is not a multiple of %s bytes")),
                     {Quoted(ShownPath(node)), QString::number(source.size()),
                      QString::number(TIsoFileData::Form2SectorSize)}) +
             QLatin1Char('.') + QLatin1Char('\n') +
             Tr(QStringLiteral("Untick its mixed mode on the ISO Files page")) + QLatin1Char('.');
    return {};
  }
  // The first failing test picks the reason: a missing path first, then a folder or other
  // non-file, and otherwise a file that cannot be read.
  const QString reason = !source.exists()   ? Tr(QStringLiteral("it does not exist"))
                         : !source.isFile() ? Tr(QStringLiteral("it is not a plain file"))
                                            : Tr(QStringLiteral("it can not be read"));
  return FormatS(Tr(QStringLiteral("The file %s of the ISO 9660 part comes from %s: %s")),
                 {Quoted(ShownPath(node)), Quoted(node->Origin()), reason}) +
         QLatin1Char('.') + QLatin1Char('\n') +
         Tr(QStringLiteral("Add it again or remove it on the ISO Files page")) + QLatin1Char('.');
}

QString NodeRefusal(const TIsoTreeNode* folder, bool levelOneNames) {
  // Maps each upper-case name to the first child that used it, so the message can name both
  // clashing nodes; children being deleted are skipped before they are entered.
  QHash<QString, const TIsoTreeNode*> seen;
  for (int i = 0; i < folder->ChildCount(); ++i) {
    const TIsoTreeNode* child = folder->Child(i);
    if (child->Deleting()) continue;
    // Names are compared in upper case because the builder raises lower case itself, so "a.txt"
    // and "A.TXT" clash.
    const QString builderName = child->Text().toUpper();
    if (const TIsoTreeNode* other = seen.value(builderName)) {
      return FormatS(Tr(QStringLiteral("%s and %s of the ISO 9660 part have the same name %s on "
                                       "the disc")),
                     {Quoted(ShownPath(other)), Quoted(ShownPath(child)), Quoted(builderName)}) +
             QLatin1Char('.') + QLatin1Char('\n') +
             Tr(QStringLiteral("Rename one of them on the ISO Files page")) + QLatin1Char('.');
    }
    // Built-in children are entered here before they are skipped below, so a user node cannot
    // share a name with a generated one.
    seen.insert(builderName, child);
    // Generated nodes are named by the builder itself.
    if (child->BuiltIn()) continue;
    if (levelOneNames && !BuilderAcceptsName(child->Text(), child->IsFolder())) {
      return FormatS(Tr(QStringLiteral(
                         "The image builder writes ISO 9660 level 1 names only (up to 8 letters, "
                         "digits or \"_\", for a file a point and up to 3 more): %s is not one")),
                     Quoted(ShownPath(child))) +
             QLatin1Char('.') + QLatin1Char('\n') +
             Tr(QStringLiteral("Rename it on the ISO Files page, or choose the ISO 9660 level 1 "
                               "names there before adding files")) +
             QLatin1Char('.');
    }
    // Only real files are checked on disk; folders and virtual files have no source to read.
    if (!child->IsFolder() && !child->Virtual()) {
      if (QString refusal = SourceRefusal(child); !refusal.isEmpty()) return refusal;
    }
  }
  // A second pass does the recursion, so subfolders are checked only after every child of this
  // folder has passed.
  for (int i = 0; i < folder->ChildCount(); ++i) {
    const TIsoTreeNode* child = folder->Child(i);
    if (!child->IsFolder() || child->Deleting()) continue;
    if (QString refusal = NodeRefusal(child, levelOneNames); !refusal.isEmpty()) return refusal;
  }
  return {};
}

}  // namespace

bool BuilderAcceptsName(const QString& name, bool isFolder) {
  // Both patterns are matched against the upper-case name. "readme.txt" passes as a file, "readme"
  // fails as a file because a file needs its point, and a 14-character folder name fails the
  // 8-character limit.
  static const QRegularExpression folderName(QStringLiteral("^[A-Z0-9_]{1,8}$"));
  static const QRegularExpression fileName(QStringLiteral("^[A-Z0-9_]{1,8}\\.[A-Z0-9_]{0,3}$"));
  return (isFolder ? folderName : fileName).match(name.toUpper()).hasMatch();
}

QString TreeRefusal(const TIsoTreeNode* root, bool levelOneNames) {
  // A missing tree has nothing to refuse.
  if (!root) return {};
  return NodeRefusal(root, levelOneNames);
}

}  // namespace IsoBuildChecks
