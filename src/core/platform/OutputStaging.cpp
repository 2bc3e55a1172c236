/*
 * Writes a run's outputs into a hidden folder made by mkdtemp beside their destination and later
 * renames them into place. Begin makes the folder, Staged maps final paths into it while the run
 * writes, RewriteNames corrects the paths inside text files, and Commit renames the files in order
 * and then removes the folder. Discard, which the destructor also calls, throws the folder away.
 * ExistingFiles and ConfirmReplacing ask once, before a run, about the files it would overwrite.
 */
#include "platform/OutputStaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"

namespace {

// mkdtemp appends six characters to this prefix; IsStagingName relies on that exact length.
const QLatin1String kPrefix(".corvida-staging-");

// Files that name others (a cue sheet, a table of contents, a description) go last, so that
// they never point at files that are not in place yet.
bool NamesOthers(const QString& name) {
  const QString suffix = QFileInfo(name).suffix().toLower();
  return suffix == QLatin1String("cue") || suffix == QLatin1String("toc") ||
         suffix == QLatin1String("xml");
}

}  // namespace

TOutputStaging::~TOutputStaging() { Discard(); }

bool TOutputStaging::Begin(const QString& destination, QString* error) {
  // A second Begin therefore never leaves an earlier folder behind.
  Discard();
  // Made absolute here, so later changes of the working folder affect neither the renames nor the
  // rewritten names.
  const QString folder = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
  QByteArray pattern = QFile::encodeName(folder + QLatin1Char('/') + kPrefix + "XXXXXX");
  // mkdtemp replaces the six "X" in place inside pattern.
  if (!::mkdtemp(pattern.data())) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  m_folder = QFile::decodeName(pattern);
  m_destination = folder;
  return true;
}

QString TOutputStaging::Staged(const QString& finalPath) const {
  if (!IsActive()) return finalPath;
  // Only the file name is kept: "/x/a.bin" maps to "<staging>/a.bin".
  return m_folder + QLatin1Char('/') + QFileInfo(finalPath).fileName();
}

QStringList TOutputStaging::StagedNames() const {
  if (!IsActive()) return {};
  // Hidden and system entries are listed so they are moved too; subfolders are not listed.
  return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList TOutputStaging::WouldReplace() const {
  QStringList replaced;
  for (const QString& name : StagedNames()) {
    const QString target = m_destination + QLatin1Char('/') + name;
    const QFileInfo info(target);
    // isSymLink is tested as well because exists() follows a link and is false for a dangling one.
    if (info.exists() || info.isSymLink()) replaced << target;
  }
  return replaced;
}

bool TOutputStaging::RewriteNames(const QString& stagedFile) const {
  if (!IsActive()) return true;
  QFile in(stagedFile);
  constexpr qint64 kTextLimit = 16 * 1024 * 1024;
  // A file over 16 MiB, or one that cannot be opened, gives false without being read.
  if (in.size() > kTextLimit || !in.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = in.readAll();
  in.close();
  const QByteArray from = QFile::encodeName(m_folder + QLatin1Char('/'));
  // A file with no staging path in it is left alone and counts as success.
  if (!bytes.contains(from)) return true;
  // "/out/.corvida-staging-abc123/a.bin" becomes "/out/a.bin".
  bytes.replace(from, QFile::encodeName(m_destination + QLatin1Char('/')));
  QSaveFile out(stagedFile);
  // QSaveFile replaces the staged file only on commit, so a failed write leaves it as it was.
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

bool TOutputStaging::Commit(const QStringList& first, QString* error) {
  if (!IsActive()) return true;
  QStringList order;
  // With staged {a.bin, a.cue, b.bin} and first {b.bin}, the order is b.bin, a.bin, a.cue; names
  // in `first` that were not staged are skipped.
  const QStringList names = StagedNames();
  for (const QString& name : first)
    if (names.contains(name) && !order.contains(name)) order << name;
  for (const QString& name : names)
    if (!order.contains(name) && !NamesOthers(name)) order << name;
  for (const QString& name : names)
    if (!order.contains(name)) order << name;
  bool ok = true;
  for (const QString& name : order) {
    const QByteArray from = QFile::encodeName(m_folder + QLatin1Char('/') + name);
    const QByteArray to = QFile::encodeName(m_destination + QLatin1Char('/') + name);
    // rename(2) replaces the target in one step: there is never a moment without a file.
    if (std::rename(from.constData(), to.constData()) != 0) {
      if (error)
        *error = m_destination + QLatin1Char('/') + name + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(errno));
      ok = false;
      // The move stops at the first failure; the files already moved stay in the destination.
      break;
    }
  }
  // Discard runs on success and on failure, so the staged files not yet moved are removed.
  Discard();
  return ok;
}

void TOutputStaging::Discard() {
  if (m_folder.isEmpty()) return;
  RemoveFolder(m_folder);
  m_folder.clear();
}

bool TOutputStaging::IsStagingName(const QString& fileName) {
  return fileName.startsWith(kPrefix) && fileName.size() == kPrefix.size() + 6;
}

void TOutputStaging::RemoveFolder(const QString& folder) {
  const QFileInfo info(folder);
  // Anything not named like a staging folder, a link or a non-folder is refused, so a wrong path
  // never reaches the recursive removal.
  if (folder.isEmpty() || !IsStagingName(info.fileName()) || info.isSymLink() || !info.isDir())
    return;
  // Links inside are removed, never followed.
  QDir(folder).removeRecursively();
}

std::function<void()> TOutputStaging::Remover() const {
  // The path is captured by value, so the clean-up works after the object is gone; it removes the
  // folder that was current when Remover was called.
  return [folder = m_folder] { RemoveFolder(folder); };
}

QStringList ExistingFiles(const QStringList& paths) {
  QStringList existing;
  for (const QString& p : paths) {
    const QFileInfo info(p);
    if ((info.exists() || info.isSymLink()) && !existing.contains(p)) existing << p;
  }
  return existing;
}

bool ConfirmReplacing(const QStringList& existing) {
  if (existing.isEmpty()) return true;
  constexpr int kShown = 12;
  QStringList shown = existing.mid(0, kShown);
  // With more than 12 files, 12 are shown plus a count: 15 files show 12 and "and 3 other files".
  if (existing.size() > kShown)
    shown << FormatS(Tr(QStringLiteral("and %s other files")),
                     QString::number(existing.size() - kShown));
  const QString text =
      CR +
      (existing.size() == 1
           ? Tr(QStringLiteral("This file already exists and would be replaced"))
           : Tr(QStringLiteral("These files already exist and would be replaced"))) +
      QLatin1Char(':') + CR + CR + Blanks(2) + shown.join(CR + Blanks(2)) + CR + CR +
      Tr(QStringLiteral("Confirm overwrite?")) + CR;
  // No is the default button; only an explicit Yes returns true.
  return UserInterface().Ask(TMsgKind::Warning, text, TMsgButton::Yes | TMsgButton::No,
                             TMsgButton::No) == TMsgButton::Yes;
}
