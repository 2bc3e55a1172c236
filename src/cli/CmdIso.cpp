/*
 * Edits the ISO 9660 file tree of an existing project and saves it. CmdIso opens the project, then
 * runs the changes in a fixed order: every --mkdir, every --add, every --add-mixed, then every
 * --remove. The first refusal returns before Save, so the project file is never half changed.
 * FolderAt creates missing folders along a disc path, NodeAt only looks nodes up, and SplitAdd
 * separates a source path from its disc destination. Add and Remove report each refusal through
 * CliProject::Fail. List prints the tree after any save, so it shows the saved state.
 */
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliProject.h"
#include "base/UserInterface.h"

namespace {

// The names of a disc path ("/DOCS/SUB", "DOCS/SUB/"; "/" is the root).
QStringList PathNames(const QString& discPath) {
  // Empty parts are skipped, so "/DOCS//SUB/" gives DOCS and SUB, and "/" or "" gives no names,
  // which makes callers land on the root.
  return discPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The node at a disc path, or none.
TIsoTreeNode* NodeAt(TIsoTree& tree, const QString& discPath) {
  // With no names, this returns the root itself, which may be null.
  TIsoTreeNode* node = tree.RootNode();
  for (const QString& name : PathNames(discPath)) {
    // Once a name is missing, FindChild yields null and the next step returns it. A null after the
    // last name is returned directly.
    if (!node) return nullptr;
    node = tree.FindChild(node, name);
  }
  return node;
}

// The folder at a disc path, made with the folders it lacks; none (with the reason shown) when
// a name on the way is a file or a folder cannot be made there.
TIsoTreeNode* FolderAt(TIsoTree& tree, const QString& discPath) {
  TIsoTreeNode* node = tree.RootNode();
  for (const QString& name : PathNames(discPath)) {
    // "." and ".." are refused rather than resolved, so a disc path can only go down from the
    // root.
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
      CliProject::Fail(QStringLiteral("the disc path \"%1\" names \"%2\": a disc path goes down "
                                      "from the root, folder by folder.")
                           .arg(discPath, name));
      return nullptr;
    }
    TIsoTreeNode* child = tree.FindChild(node, name);
    if (child && !child->IsFolder()) {
      CliProject::Fail(QStringLiteral("\"%1\" of the disc path \"%2\" is a file, not a folder.")
                           .arg(name, discPath));
      return nullptr;
    }
    // A missing folder is made in place, so "/A/B" creates A and then B when neither exists.
    if (!child) child = tree.AddVirtualFolder(node, name, false, false);
    // Each conflict the tree reports is shown. The generic message appears only when the add
    // failed without giving a conflict.
    if (!child || !tree.Conflicts.isEmpty()) {
      for (const QString& conflict : tree.Conflicts)
        CliProject::Fail(TCliUserInterface::PlainText(conflict));
      if (tree.Conflicts.isEmpty())
        CliProject::Fail(
            QStringLiteral("the folder \"%1\" cannot be made on the disc.").arg(discPath));
      return nullptr;
    }
    node = child;
  }
  return node;
}

// "PATH" or "PATH:DEST" (DEST a disc folder, written from the root: "PATH:/DOCS"). A path that
// exists as written is a PATH, though it holds ":/" (a folder named "a:").
void SplitAdd(const QString& argument, QString& path, QString& dest) {
  // The last ":/" splits the argument: "docs/a.txt:/DOCS/SUB" gives the index 10, the path
  // "docs/a.txt" and the destination "/DOCS/SUB", because mid keeps the slash. An index of 0 (a
  // leading ":/") is not a split.
  const qsizetype colon = argument.lastIndexOf(QStringLiteral(":/"));
  if (colon > 0 && !QFileInfo::exists(argument)) {
    path = argument.left(colon);
    dest = argument.mid(colon + 1);
  } else {
    path = argument;
    dest = QStringLiteral("/");
  }
}

bool Add(TIsoTree& tree, const QString& argument, bool mixed) {
  QString path;
  QString dest;
  SplitAdd(argument, path, dest);
  const QFileInfo info(path);
  if (!info.exists()) {
    CliProject::Fail(QStringLiteral("\"%1\" does not exist.").arg(path));
    return false;
  }
  // A mixed-mode source must be a single file; a folder is refused.
  if (mixed && !info.isFile()) {
    CliProject::Fail(QStringLiteral("--add-mixed takes a file: \"%1\" is not one.").arg(path));
    return false;
  }
  // The destination folder is found or made before anything is added into it.
  TIsoTreeNode* folder = FolderAt(tree, dest);
  if (!folder) return false;
  // Both report lists are emptied so that only this add's skips and conflicts are read below.
  tree.Conflicts.clear();
  tree.Skipped.clear();
  TIsoTreeNode* node = info.isDir()
                           ? tree.AddFolder(folder, info.absoluteFilePath(), false, false)
                           : tree.AddFile(folder, info.absoluteFilePath(), false, false, false);
  // What a folder holds beside files and folders is left out, saying so; a path given alone
  // that is no file is refused.
  for (const QString& skipped : tree.Skipped) {
    // Inside a folder scan, a skipped entry is only a warning; for a single path it is an error.
    if (info.isDir())
      UserInterface().ShowMessage(TMsgKind::Warning, skipped);
    else
      CliProject::Fail(TCliUserInterface::PlainText(skipped));
  }
  if (!info.isDir() && !tree.Skipped.isEmpty()) return false;
  if (!tree.Conflicts.isEmpty()) {
    for (const QString& conflict : tree.Conflicts)
      CliProject::Fail(TCliUserInterface::PlainText(conflict));
    return false;
  }
  // A null node counts as a failure. So does a file node whose Origin is not this file, meaning
  // the path did not end up on the disc as asked.
  if (!node || (!info.isDir() && node->Origin() != info.absoluteFilePath())) {
    CliProject::Fail(QStringLiteral("\"%1\" cannot be put into the disc folder \"%2\".")
                         .arg(info.absoluteFilePath(), dest));
    return false;
  }
  // Mixed mode needs a positive multiple of 2336 bytes; the tree says so when it refuses.
  if (mixed && !tree.SetMixedMode(node, true)) return false;
  return true;
}

bool Remove(TIsoTree& tree, const QString& discPath) {
  TIsoTreeNode* node = NodeAt(tree, discPath);
  if (!node) {
    CliProject::Fail(QStringLiteral("the disc has no \"%1\".").arg(discPath));
    return false;
  }
  // The root, protected nodes and generated nodes are refused. Only nodes the user put on the disc
  // can be removed.
  if (node->IsRoot() || tree.IsProtected(node) || node->BuiltIn()) {
    CliProject::Fail(
        QStringLiteral("\"%1\" is made by the program for the disc: it cannot be removed.")
            .arg(discPath));
    return false;
  }
  // A folder is removed together with everything below it.
  tree.DeleteSubtree(node, false);
  return true;
}

// Prints depth first, each node before its children. path starts empty, so a root child prints as
// "/DOCS/". A user file prints a line such as "/DOCS/A.TXT<tab>4096<tab>form1<tab>user<tab>"
// followed by its source path. A folder leaves the size and form columns empty.
void List(const TIsoTreeNode* node, const QString& path, QTextStream& out) {
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TIsoTreeNode* child = node->Child(i);
    const QString childPath = path + QLatin1Char('/') + child->Text();
    out << childPath << (child->IsFolder() ? "/" : "");
    if (!child->IsFolder())
      out << "\t" << child->Size() << "\t" << (child->MixedMode() ? "mixed" : "form1");
    else
      out << "\t\t";
    out << "\t" << (child->BuiltIn() ? "generated" : "user");
    if (!child->IsFolder() && !child->BuiltIn()) out << "\t" << child->Origin();
    out << "\n";
    if (child->IsFolder()) List(child, childPath, out);
  }
}

}  // namespace

int CmdIso(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Changes the ISO 9660 part of a project (the files the disc carries beside its MPEG\n"
      "files), as the ISO Files page does, and saves the project. The changes are made in\n"
      "this order: --mkdir, --add, --add-mixed, --remove; then --list prints the tree\n"
      "(path, size, form, generated or user, source). A refused change leaves the project\n"
      "as it is. Disc paths are written from the root: /DOCS/2024."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("project"),
                               QStringLiteral("The project file (.cpj)."));
  QCommandLineOption add(QStringLiteral("add"),
                         QStringLiteral("Put a file or a folder (with its content) into the disc\n"
                                        "folder DEST (the root without one; made when missing)."),
                         QStringLiteral("PATH[:DEST]"));
  QCommandLineOption addMixed(
      QStringLiteral("add-mixed"),
      QStringLiteral("The same for a mixed-mode (form 2) file: its size must be a multiple\n"
                     "of 2336 bytes."),
      QStringLiteral("PATH[:DEST]"));
  QCommandLineOption mkdir(QStringLiteral("mkdir"),
                           QStringLiteral("Make a folder on the disc, with those it lacks."),
                           QStringLiteral("DEST"));
  QCommandLineOption remove(QStringLiteral("remove"),
                            QStringLiteral("Remove a file or folder the user put on the disc."),
                            QStringLiteral("DEST"));
  QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Print the disc's file tree."));
  parser.addOptions({add, addMixed, mkdir, remove, list});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) return Usage(QStringLiteral("iso needs one project file"));
  // A run needs at least one change or --list. --list alone opens the project and saves nothing.
  const bool changes =
      parser.isSet(add) || parser.isSet(addMixed) || parser.isSet(mkdir) || parser.isSet(remove);
  if (!changes && !parser.isSet(list))
    return Usage(QStringLiteral("iso needs --add, --add-mixed, --mkdir, --remove or --list"));

  TCliOpenProject project;
  if (!CliProject::Open(positional.first(), context, project, QStringLiteral("was not changed"),
                        changes))
    return kExitFailure;
  TIsoTree& tree = project.Tree;
  // Folders are made first, so a later --add can target them, and each is made only with the
  // folders it lacks.
  for (const QString& dest : parser.values(mkdir))
    if (!FolderAt(tree, dest)) return kExitFailure;
  // The count starts after --mkdir, so only errors shown while the --add options run are compared
  // below.
  const int errorsBefore = context.Ui.ErrorsShown;
  for (const QString& argument : parser.values(add))
    if (!Add(tree, argument, false)) return kExitFailure;
  // A folder scan goes on past a file it refuses (and says why): the project is not saved
  // without it.
  if (context.Ui.ErrorsShown > errorsBefore)
    return CliProject::Fail(
        QStringLiteral("some files were refused: the project was not changed."));
  // Mixed-mode files come after the plain adds and before any removal.
  for (const QString& argument : parser.values(addMixed))
    if (!Add(tree, argument, true)) return kExitFailure;
  // Removals run last, so a node added in the same run can also be removed.
  for (const QString& dest : parser.values(remove))
    if (!Remove(tree, dest)) return kExitFailure;
  // The project is saved only when a change option was given, and only after every change
  // succeeded.
  if (changes && !CliProject::Save(project)) return kExitFailure;
  if (parser.isSet(list)) {
    QTextStream out(stdout);
    // The root is checked because List dereferences the node it is given.
    if (tree.RootNode()) List(tree.RootNode(), QString(), out);
  }
  return kExitOk;
}
