/*
 * Writes and reads project files and turns a read project back into MPEG items, playback links and
 * an ISO tree. A file is XML lines followed by one integrity comment holding the CRC of the lines
 * before it; saving checks the size limit, writes through SafeSave and returns a SHA-256 stamp of
 * the bytes, which ChangedSince compares with the file now on disk. Loading reads a bounded file,
 * checks and strips the integrity line, parses the XML with TProjectParser into a
 * TProjectDocument, and RestoreProject then adds the items in position order before resolving PBC
 * links through their registered ids, then rebuilds the file tree.
 */
#include "vcdimager/ProjectFile.h"

#include <limits.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

#include "base/BoundedFile.h"
#include "base/SafeSave.h"
#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "iso/IsoTree.h"
#include "model/CRC.h"
#include "model/MpegFiles.h"
#include "vcdimager/DiscOptionsXml.h"
#include "vcdimager/SaveVideoCD.h"

namespace ProjectFile {

// Must be the last line written: TakeIntegrity compares it against the CRC of every other line.
QString IntegrityLine(const QStringList& lines) {
  return QStringLiteral("<!-- integrity ") + Crc::LinesIntegrity(lines) + QStringLiteral(" -->");
}

// Looks from the end for the last comment line naming integrity; its value, between "<!--" and
// "-->" with the word removed and upper-cased, must equal the CRC of all the other lines. No such
// line, an empty value or a mismatch gives false.
bool TakeIntegrity(QStringList& lines) {
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const QString trimmed = lines[i].trimmed();
    const QString lower = trimmed.toLower();
    if (!lower.startsWith(QLatin1String("<!--")) || !lower.contains(QLatin1String("integrity")))
      continue;
    QString value = trimmed.mid(4);
    const qsizetype end = value.indexOf(QLatin1String("-->"));
    if (end >= 0) value.truncate(end);
    value.remove(QStringLiteral("integrity"), Qt::CaseInsensitive);
    value = value.trimmed().toUpper();
    // Checked on a copy, so lines are only replaced on a match and stay untouched on failure.
    QStringList rest = lines;
    rest.removeAt(i);
    if (value.isEmpty() || value != Crc::LinesIntegrity(rest)) return false;
    lines = rest;
    return true;
  }
  return false;
}

QStringList SplitLines(const QString& text) {
  // CR LF is tried first at a CR, so "a\r\nb" gives two lines, not "a", "" and "b"; files with
  // lone CR or LF breaks split the same way.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(breaks);
  // A saved file ends each line with CR LF, so "x\r\ny\r\n" splits into "x", "y" and "", and the
  // empty last piece must go for the integrity CRC to match.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

TVcdProperties Snapshot(const TDiscOptions& options, TMpegFiles* files,
                        const QString& outputBaseName, const QString& madeWithText) {
  TVcdProperties p;
  p.SetOptions(options);
  p.MpegFiles = files;
  p.MadeWithText = madeWithText;
  p.OutputBaseName = outputBaseName;
  // A null files pointer counts as no sequences and no segments.
  const int sequences = files ? files->NbSequences() : 0;
  const int segments = files ? files->NbSegments() : 0;
  // A project of still segments alone gets the stock video path as its sequence file, chosen by TV
  // system and disc type.
  if (sequences == 0 && segments > 0)
    p.OnlySegmentsSequenceFile = StockVideoPath(p.TvSystem, p.VideoCdType);
  p.EmptySegmentFolder = p.AlwaysSegmentFolder && segments == 0;
  return p;
}

QStringList ProjectLines(TVcdProperties& properties) {
  WriteProject(properties);
  // The lines WriteProject leaves in properties.Lines; the integrity line is made from exactly
  // these, before it is appended.
  QStringList lines = properties.Lines;
  lines << IntegrityLine(lines);
  return lines;
}

bool SaveProject(const QString& fileName, TVcdProperties& properties, QString* error,
                 QByteArray* stamp) {
  QByteArray bytes;
  // Same CR LF ending SplitLines expects on reading.
  for (const QString& line : ProjectLines(properties)) bytes += line.toUtf8() + "\r\n";
  // Refused before anything is written, using the same MaxFileBytes that ReadProjectFile reads
  // with, so no saved project is too big to be loaded back. For example 52428800 bytes shows as
  // "50.0" MB.
  if (bytes.size() > MaxFileBytes) {
    const auto megabytes = [](qint64 size) {
      return QString::number(static_cast<double>(size) / (1024.0 * 1024.0), 'f', 1);
    };
    if (error)
      *error = FormatS(Tr(QStringLiteral("The project %s is not saved: it would take %s MB, "
                                         "more than the %s MB a project file may hold (fewer "
                                         "ISO files, chapters or numeric keys make it smaller).")),
                       {Quoted(fileName), megabytes(bytes.size()), megabytes(MaxFileBytes)});
    return false;
  }
  // A failure text, when present, is passed to the caller, and no stamp is made.
  if (const auto failure = SafeSave::WriteFile(fileName, bytes)) {
    if (error) *error = *failure;
    return false;
  }
  // Made from the very bytes written, so CurrentStamp of the untouched file gives the same value.
  if (stamp) *stamp = Stamp(bytes);
  return true;
}

// Empty when the name fits. Sizes are in encoded bytes, since that is what the file system limits;
// pathconf is asked about the target folder, with the compile-time limits when it gives no answer.
QString NameRefusal(const QString& fileName) {
  // ".XXXXXX" of the save's temporary file.
  constexpr qsizetype kTemporarySuffix = 7;
  const QFileInfo info(fileName);
  const QByteArray name = QFile::encodeName(info.fileName());
  const QByteArray path = QFile::encodeName(info.absoluteFilePath());
  long nameMax = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  long pathMax = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_PATH_MAX);
  if (pathMax <= 0) pathMax = PATH_MAX;
  // The path must stay under pathMax since PATH_MAX counts the terminating null; the message
  // therefore shows pathMax - 1. For example a 250-byte name with a 255-byte limit needs 257 and
  // is refused as too long for names.
  if (name.size() + kTemporarySuffix <= nameMax && path.size() + kTemporarySuffix < pathMax)
    return {};
  const bool nameTooLong = name.size() + kTemporarySuffix > nameMax;
  return FormatS(Tr(QStringLiteral("The name %s is too long for a project file: a save needs %s "
                                   "bytes more than the name for its temporary file, and the "
                                   "folder takes %s of at most %s bytes.")),
                 {Quoted(fileName), QString::number(kTemporarySuffix),
                  nameTooLong ? Tr(QStringLiteral("names")) : Tr(QStringLiteral("paths")),
                  QString::number(nameTooLong ? nameMax : pathMax - 1)});
}

// Hex text of the SHA-256 of the bytes: 64 characters.
QByteArray Stamp(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray CurrentStamp(const QString& fileName) {
  const BoundedFile::TRead read = BoundedFile::Read(fileName, MaxFileBytes);
  // A missing file gives an empty stamp, which ChangedSince does not count as a change.
  if (read.Refusal == BoundedFile::TRefusal::Missing) return {};
  // A file that is not one the reader takes differs from any project that was read.
  if (!read.Ok()) return QByteArrayLiteral("unreadable");
  return Stamp(read.Bytes);
}

// False when the project was never stamped or its file is gone; any other difference in bytes, or
// a file the bounded reader refuses, counts as changed.
bool ChangedSince(const QString& fileName, const QByteArray& stamp) {
  if (stamp.isEmpty()) return false;
  const QByteArray now = CurrentStamp(fileName);
  return !now.isEmpty() && now != stamp;
}

}  // namespace ProjectFile

namespace {

// Folder levels a project may nest.
constexpr int kMaxFolderDepth = 256;

using DiscOptionsXml::Shown;
using DiscOptionsXml::ToInt;
// Every value read from a project goes through the strict policy, the same one the disc-options
// reader is given here.
constexpr DiscOptionsXml::TPolicy kStrict = DiscOptionsXml::TPolicy::Strict;

bool ToBool(QStringView text) { return DiscOptionsXml::ToBool(text, kStrict); }

// Trimmed first, so " 1234 " gives 1234; empty or non-numeric text gives the fallback.
qint64 ToInt64(QStringView text, qint64 fallback) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok ? value : fallback;
}

// "65.040" as an entry time ("0:01:05.040"); empty when it is not a time an entry can have.
QString SecondsToTimeText(const QString& seconds) {
  // One to six whole digits and an optional fraction of which only the first three digits are
  // captured: later digits are matched but dropped, so the time is cut, not rounded.
  static const QRegularExpression form(
      QStringLiteral("^\\s*(\\d{1,6})(?:\\.(\\d{0,3})\\d*)?\\s*$"));
  const QRegularExpressionMatch match = form.match(seconds);
  if (!match.hasMatch()) return {};
  // Padded on the right: "65.04" gives "040" and 65040 ms; "65." gives "000".
  QString fraction = match.captured(2);
  while (fraction.size() < 3) fraction += QLatin1Char('0');
  const qint64 ms = match.captured(1).toLongLong() * 1000 + fraction.toLongLong();
  const QString time = TimeText::FromMilliseconds(ms);
  // Values TimeText does not accept as a time give an empty result, which RestoreItem refuses.
  return TimeText::IsValid(time) ? time : QString();
}

// Reads the XML part of a project file into a document.
class TProjectParser {
 public:
  TProjectParser(const QString& text, TProjectDocument& doc) : m_xml(text), m_doc(doc) {}

  // Empty on success; the problem otherwise. `format` receives the root's format.
  QString Parse(QString& format) {
    // The root must be a corvida element; any other first element, or none, refuses the file.
    if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("corvida"))
      return m_xml.hasError() ? m_xml.errorString() : QStringLiteral("no corvida element");
    format = m_xml.attributes().value(QStringLiteral("format")).toString();
    // Another format is not an error here: Parse returns empty with `format` set, and
    // ParseProjectLines refuses it naming that format.
    if (format != VideoCdXml::ProjectFormat) return {};
    // A project without PlayBack Control carries neither its options nor its part.
    m_doc.Properties.PbcEnabled = false;
    while (m_xml.readNextStartElement()) {
      if (m_xml.name() == QLatin1String("option")) {
        ProjectOption();
        // ProjectOption reads only attributes, so the element's remainder must be skipped for the
        // reader to reach the next sibling.
        m_xml.skipCurrentElement();
      } else if (m_xml.name() == QLatin1String("videocd")) {
        if (!VideoCd()) return m_error;
      } else {
        m_xml.skipCurrentElement();
      }
    }
    // An error raised while reading (deep folders, unknown link targets) wins over m_error.
    if (m_xml.hasError()) return m_xml.errorString();
    return m_error;
  }

 private:
  // A missing attribute gives an empty string.
  QString Attr(const char* name) const {
    return m_xml.attributes().value(QLatin1String(name)).toString();
  }

  // A whole number the program wrote: empty gives the fallback; anything else that is not a
  // number from `low` to `high` refuses the file, naming the value.
  int Number(const QString& text, int fallback, int low, int high, const char* what) {
    return DiscOptionsXml::StrictNumber(m_xml, text, fallback, low, high, what);
  }
  bool AttrBool(const char* name) const {
    return ToBool(m_xml.attributes().value(QLatin1String(name)));
  }

  // Unknown option names are ignored, so an option the reader does not know leaves its value as it
  // was.
  void ProjectOption() {
    TVcdProperties& p = m_doc.Properties;
    const QString name = Attr("name");
    const QString value = Attr("value");
    if (name == QLatin1String("tv system"))
      p.TvSystem = TvSystemFromText(value);
    else if (name == QLatin1String("cd image type"))
      p.CdImageType = CdImageTypeFromText(value);
    else if (name == QLatin1String("cd image as 2336"))
      p.CdImageAs2336 = ToBool(value);
    else if (name == QLatin1String("only segments"))
      m_doc.OnlySegments = ToBool(value);
    else if (name == QLatin1String("gaps customized"))
      p.Gaps.CustomizeGaps = ToBool(value);
    else if (name == QLatin1String("isolevel2"))
      p.IsoLevel2 = ToBool(value);
    else if (name == QLatin1String("pbc default delay")) {
      p.PbcEnabled = true;
      p.PbcDefaultWait = ToInt(value, p.PbcDefaultWait);
    } else if (name == QLatin1String("pbc use numeric keys"))
      p.PbcUseNumericKeys = ToBool(value);
    else if (name == QLatin1String("always segment folder"))
      p.AlwaysSegmentFolder = ToBool(value);
    else if (name == QLatin1String("default cdi application"))
      p.DefaultCdiApplication = ToBool(value);
    else if (name == QLatin1String("default cdi config file"))
      p.DefaultCdiConfigFile = ToBool(value);
    else if (name == QLatin1String("expert mode"))
      p.ExpertMode = ToBool(value);
    else if (name == QLatin1String("compliance checks"))
      p.ComplianceChecks = ToBool(value);
    else if (name == QLatin1String("xml file only"))
      p.XmlOnly = ToBool(value);
    else if (name == QLatin1String("output filename without extension")) {
      // Both names follow the one value, the XML file being the base name plus ".xml".
      p.OutputBaseName = value;
      p.XmlFileName = value + QStringLiteral(".xml");
    }
  }

  bool VideoCd() {
    const QString cls = Attr("class");
    const QString version = Attr("version");
    // The pair of class and version must name a known disc type; anything else stops the parse
    // with m_error.
    const std::optional<VideoCdType> type = DiscOptionsXml::DiscType(cls, version);
    if (!type) {
      m_error = QStringLiteral("unknown disc type ") + cls + QLatin1Char(' ') + version;
      return false;
    }
    m_doc.Properties.VideoCdType = *type;
    while (m_xml.readNextStartElement()) {
      const QStringView name = m_xml.name();
      if (name == QLatin1String("option")) {
        DiscOptionsXml::ReadOption(m_xml, m_doc.Properties, kStrict);
      } else if (name == QLatin1String("info")) {
        DiscOptionsXml::ReadInfo(m_xml, m_doc.Properties, kStrict);
      } else if (name == QLatin1String("pvd")) {
        DiscOptionsXml::ReadPvd(m_xml, m_doc.Properties, kStrict);
      } else if (name == QLatin1String("filesystem")) {
        // Replaced, not appended: a second filesystem element keeps only its own nodes.
        m_doc.FileSystem = FsChildren();
      } else if (name == QLatin1String("segment-items")) {
        Items(false);
      } else if (name == QLatin1String("sequence-items")) {
        Items(true);
      } else if (name == QLatin1String("pbc")) {
        m_doc.Properties.PbcEnabled = true;
        Pbc();
      } else {
        m_xml.skipCurrentElement();
      }
    }
    return true;
  }

  // Top-level nodes start at depth 1 for the nesting limit.
  QList<TProjectFsNode> FsChildren() {
    QList<TProjectFsNode> nodes;
    while (m_xml.readNextStartElement()) {
      if (m_xml.name() == QLatin1String("folder") || m_xml.name() == QLatin1String("file"))
        nodes << FsNode(1);
      else
        m_xml.skipCurrentElement();
    }
    return nodes;
  }

  // One folder or file element whose start tag has just been read.
  TProjectFsNode FsNode(int depth) {
    TProjectFsNode node;
    // ISO 9660 allows 8 levels; a file nested far deeper was not written by this program
    // (and would exhaust the stack of the readers that walk the tree).
    if (depth > kMaxFolderDepth) {
      // Raising the error makes the reader's later readNextStartElement calls return false, so
      // every level of the recursion ends and Parse reports the error.
      m_xml.raiseError(QStringLiteral("folders nested deeper than %1 levels").arg(kMaxFolderDepth));
      return node;
    }
    node.IsFolder = m_xml.name() == QLatin1String("folder");
    node.Src = Attr("src");
    node.Mixed = Attr("format") == QLatin1String("mixed");
    node.LongName = Attr("long-name");
    while (m_xml.readNextStartElement()) {
      if (m_xml.name() == QLatin1String("name"))
        node.Name = m_xml.readElementText();
      else if (node.IsFolder &&
               (m_xml.name() == QLatin1String("folder") || m_xml.name() == QLatin1String("file")))
        node.Children << FsNode(depth + 1);
      else
        m_xml.skipCurrentElement();
    }
    return node;
  }

  void Items(bool sequences) {
    const QLatin1String element =
        sequences ? QLatin1String("sequence-item") : QLatin1String("segment-item");
    while (m_xml.readNextStartElement()) {
      if (m_xml.name() != element) {
        m_xml.skipCurrentElement();
        continue;
      }
      TProjectItem item;
      item.IsSequence = sequences;
      item.Src = Attr("src");
      item.Id = Attr("id");
      // A missing or unreadable pos gives -1 and size gives -1; ItemsInOrder drops every item
      // whose pos is not above 0.
      item.Pos = ToInt(Attr("pos"), -1);
      item.Crc = Attr("crc");
      item.Size = ToInt64(Attr("size"), -1);
      while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("entry")) {
          TProjectEntry entry;
          entry.Id = Attr("id");
          // Kept as written; it is turned into a time, and checked, only when the item is
          // restored.
          entry.Seconds = m_xml.readElementText();
          item.Entries << entry;
        } else {
          m_xml.skipCurrentElement();
        }
      }
      m_doc.Items << item;
    }
  }

  TProjectLink Link() {
    TProjectLink link;
    // Present separates an absent link from one with an empty ref; RestorePbc treats the two
    // differently.
    link.Present = true;
    link.Ref = Attr("ref");
    link.IsAuto = AttrBool("default");
    link.Itself = AttrBool("itself");
    m_xml.skipCurrentElement();
    return link;
  }

  // Selections and keys are read in file order, and the link targets are checked only after the
  // last selection, since a link may name one that comes later.
  void Pbc() {
    // The selections the links and keys name, with what names them: checked once every
    // selection is known.
    QList<QPair<const char*, QString>> named;
    const auto link = [&](const char* what) {
      TProjectLink read = Link();
      // Links to the selection itself carry no target to check.
      if (!read.Itself) named.append({what, read.Ref});
      return read;
    };
    while (m_xml.readNextStartElement()) {
      if (m_xml.name() != QLatin1String("selection")) {
        m_xml.skipCurrentElement();
        continue;
      }
      TProjectSelection s;
      s.Id = Attr("id");
      s.Keys = AttrBool("keys");
      while (m_xml.readNextStartElement()) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("bsn")) {
          s.HasBsn = true;
          s.BsnDefault = AttrBool("default");
          // 0 to 99999, 0 when empty; wait allows -1 as well, and loop count falls back to 1.
          s.Bsn = Number(m_xml.readElementText(), 0, 0, 99999, "selection base");
        } else if (name == QLatin1String("prev")) {
          s.Prev = link("prev link");
        } else if (name == QLatin1String("next")) {
          s.Next = link("next link");
        } else if (name == QLatin1String("return")) {
          s.Return = link("return link");
        } else if (name == QLatin1String("default")) {
          s.Default = link("default link");
        } else if (name == QLatin1String("timeout")) {
          s.Timeout = link("timeout link");
        } else if (name == QLatin1String("wait")) {
          s.HasWait = true;
          s.WaitIsAuto = AttrBool("default");
          s.Wait = Number(m_xml.readElementText(), 0, -1, 99999, "wait");
        } else if (name == QLatin1String("loop")) {
          // Immediate unless the attribute says "delayed", so a missing attribute also means
          // immediate.
          s.LoopImmediate = Attr("jump-timing") != QLatin1String("delayed");
          s.LoopCount = Number(m_xml.readElementText(), 1, 0, 99999, "loop count");
        } else if (name == QLatin1String("play-item")) {
          s.PlayItem = Attr("ref");
          m_xml.skipCurrentElement();
        } else if (name == QLatin1String("select")) {
          // Order matters: with custom keys RestorePbc numbers them from the base, in this order.
          s.Selects << TProjectKey{Attr("ref"), AttrBool("itself")};
          if (!s.Selects.last().Itself) named.append({"key link", s.Selects.last().Ref});
          m_xml.skipCurrentElement();
        } else {
          m_xml.skipCurrentElement();
        }
      }
      m_doc.Selections << s;
    }
    // A link to a selection the file does not hold is refused, naming it, rather than dropped
    // without a word. An empty key is a key without action; "Selection-end" is the end list.
    QSet<QString> ids;
    for (const TProjectSelection& selection : m_doc.Selections) ids.insert(selection.Id);
    for (const auto& [what, ref] : named) {
      // Empty refs and the end marker name no selection and are accepted.
      if (ref.isEmpty() || ref == QLatin1String("Selection-end") || ids.contains(ref)) continue;
      // Only the first unknown target is reported; an error already raised is kept.
      if (!m_xml.hasError())
        m_xml.raiseError(QStringLiteral("the %1 \"%2\" names no selection of the project")
                             .arg(QLatin1String(what), Shown(ref)));
      return;
    }
  }

  QXmlStreamReader m_xml;
  TProjectDocument& m_doc;
  // Set only for an unknown disc type; returned by Parse when the reader has no error of its own.
  QString m_error;
};

// The values a project carries, from a read document into the running snapshot; the
// snapshot keeps its own tree.
void CopyProjectValues(const TVcdProperties& from, TVcdProperties& to) {
  // The snapshot's tree and root are saved before the options are assigned and put back after, so
  // it keeps its own tree whatever the assignment carries.
  TIsoTree* tree = to.IsoTree;
  TIsoTreeNode* root = to.IsoRootNode;
  to.Options() = from.Options();
  // What the Options page stores; a file from an older version may hold the raw text.
  to.AlbumId = AlbumId::Normalised(to.AlbumId).left(AlbumId::MaxLength);
  to.IsoTree = tree;
  to.IsoRootNode = root;
  to.OutputBaseName = from.OutputBaseName;
  to.XmlFileName = from.XmlFileName;
}

using TSelectionLookup = QHash<QString, TPbcSelection*>;

// Registers a play-item id once across the project.
std::optional<ELoadProjectError> Register(const QString& id, TPbcSelection* selection,
                                          const TSelectionLookup& project, TSelectionLookup& item) {
  // A null selection refuses the item, as does an id already held by an earlier item or by this
  // one.
  if (!selection) return ELoadProjectError(Tr(QStringLiteral("Error with Selection Object")));
  if (project.contains(id) || item.contains(id))
    return ELoadProjectError(FormatS(Tr(QStringLiteral("The ID %s is not unique...")), Quoted(id)));
  // Goes into the item's own lookup, which RestoreProject merges only when the whole item
  // succeeds, so a refused item leaves no ids behind.
  item.insert(id, selection);
  return std::nullopt;
}

QString BadFileMessage(const QString& src, const QString& reason) {
  return Quoted(src) + QStringLiteral(":") + QStringLiteral("    ") + CR + CR + Tr(reason) +
         QStringLiteral("    ") + CR;
}

// The restore checks of one freshly analysed item; its ids go to `ids` on success.
std::optional<ELoadProjectError> RestoreItem(const TProjectItem& source, TMpegFile& item,
                                             const TProjectItemAnalyser& analyser,
                                             const TSelectionLookup& project,
                                             TSelectionLookup& ids) {
  QString refusal;
  // Without an analyser the item is not analysed here; an analyser refusing without words gets a
  // general message.
  if (analyser && !analyser(item, refusal)) {
    if (refusal.isEmpty())
      refusal =
          FormatS(Tr(QStringLiteral("The MPEG file %s could not be analysed")), Quoted(source.Src));
    return ELoadProjectError(refusal);
  }
  // Size and CRC are checked only when the source asks for it; a CRC mismatch first shows both
  // values, then refuses.
  if (source.CheckFingerprint && item.RealFileSize() != source.Size)
    return ELoadProjectError(BadFileMessage(
        source.Src, QStringLiteral("The MPEG file expected is not the one found (bad size)")));
  if (source.CheckFingerprint && item.Crc().compare(source.Crc, Qt::CaseInsensitive) != 0) {
    UserInterface().ShowMessage(TMsgKind::Information,
                                QStringLiteral("CRC Expected: ") + source.Crc.toUpper() + CR +
                                    QStringLiteral("CRC Found: ") + item.Crc());
    return ELoadProjectError(BadFileMessage(
        source.Src, QStringLiteral("The MPEG file expected is not the one found (bad CRC)")));
  }
  if (item.IsSequence() != source.IsSequence)
    return ELoadProjectError(
        Tr(QStringLiteral("The MPEG file type found is different to the one expected...")));
  // The item's own id names its first selection; each chapter's id names the entry point added for
  // it.
  if (auto error = Register(source.Id, item.EntryPoints()->Selection(0), project, ids))
    return error;
  for (const TProjectEntry& entry : source.Entries) {
    const QString time = SecondsToTimeText(entry.Seconds);
    // A time that does not parse, and time zero, both refuse the item.
    if (time.isEmpty() || time == TimeText::Zero())
      return ELoadProjectError(Tr(QStringLiteral("Invalid Chapter Information")));
    if (auto error = Register(entry.Id, item.AddEntryPoint(time, true), project, ids)) return error;
  }
  return std::nullopt;
}

void RestorePbc(const TProjectDocument& doc, const TSelectionLookup& byPlayItem) {
  // A selection's id maps to the TPbcSelection registered for its play item; selections whose play
  // item was refused or is unknown are left out and never restored.
  TSelectionLookup bySelectionId;
  for (const TProjectSelection& ps : doc.Selections)
    if (TPbcSelection* s = byPlayItem.value(ps.PlayItem)) bySelectionId.insert(ps.Id, s);

  // Self-links and "Selection-end" give their markers; any other ref not in the table resolves to
  // null, for example a link to a refused item's selection.
  const auto resolve = [&](const QString& ref, bool itself) -> TPbcSelection* {
    if (itself) return SelectionItself();
    if (ref == QLatin1String("Selection-end")) return SelectionEnd();
    return bySelectionId.value(ref);
  };
  // A link missing from the file had no target (or the disabled marker, which descriptions
  // leave out and which does the same on the disc).
  const auto apply = [&](const TProjectLink& link, auto setExplicit, auto setAuto, auto setIsAuto) {
    if (!link.Present) {
      setExplicit(nullptr);
    } else if (link.IsAuto) {
      setIsAuto(true);
      setAuto(resolve(link.Ref, link.Itself));
    } else {
      setExplicit(resolve(link.Ref, link.Itself));
    }
  };

  for (const TProjectSelection& ps : doc.Selections) {
    TPbcSelection* s = bySelectionId.value(ps.Id);
    if (!s) continue;

    NumericKeysMode mode = NumericKeysMode::None;
    // Keys off gives None; keys with a default base give Auto; keys with a set base give Custom.
    if (ps.Keys)
      mode = ps.HasBsn && ps.BsnDefault ? NumericKeysMode::Auto : NumericKeysMode::Custom;
    // Automatic keys start at the item's first chapter key, which only the first key shows.
    if (mode == NumericKeysMode::Auto && s->Item()) s->Item()->SetFirstChapterKey(ps.Bsn);
    s->SetNumericKeysMode(mode);
    // Keys are numbered from the base; an empty ref leaves its number unset but still takes it.
    // With base 1 and selects A, "", B, key 1 goes to A and key 3 to B.
    if (mode == NumericKeysMode::Custom) {
      s->ClearKeys();
      int key = ps.Bsn;
      for (const TProjectKey& k : ps.Selects) {
        if (!k.Ref.isEmpty()) s->SetKey(key, resolve(k.Ref, k.Itself));
        ++key;
      }
    }

    apply(
        ps.Prev, [s](TPbcSelection* t) { s->SetPrev(t); },
        [s](TPbcSelection* t) { s->SetPrevAuto(t); }, [s](bool a) { s->SetPrevIsAuto(a); });
    apply(
        ps.Next, [s](TPbcSelection* t) { s->SetNext(t); },
        [s](TPbcSelection* t) { s->SetNextAuto(t); }, [s](bool a) { s->SetNextIsAuto(a); });
    apply(
        ps.Return, [s](TPbcSelection* t) { s->SetReturn(t); },
        [s](TPbcSelection* t) { s->SetReturnAuto(t); }, [s](bool a) { s->SetReturnIsAuto(a); });
    apply(
        ps.Default, [s](TPbcSelection* t) { s->SetDefault(t); },
        [s](TPbcSelection* t) { s->SetDefaultAuto(t); }, [s](bool a) { s->SetDefaultIsAuto(a); });
    // A timeout in the file is applied like the other links; when missing, a selection that loops
    // and has a wait of 0 or more gets the disabled marker.
    if (ps.Timeout.Present) {
      apply(
          ps.Timeout, [s](TPbcSelection* t) { s->SetTimeout(t); },
          [s](TPbcSelection* t) { s->SetTimeoutAuto(t); }, [s](bool a) { s->SetTimeoutIsAuto(a); });
    } else if (ps.LoopCount > 0 && ps.HasWait && ps.Wait >= 0) {
      // Written whenever it has a target, so only the disabled marker is left out.
      s->SetTimeout(SelectionDisabled());
    }
    if (ps.HasWait) {
      // An automatic wait sets the flag and the automatic value; otherwise the explicit wait is
      // set.
      if (ps.WaitIsAuto) {
        s->SetWaitIsAuto(true);
        s->SetWaitAuto(ps.Wait);
      } else {
        s->SetWait(ps.Wait);
      }
    }
    s->SetLoopImmediate(ps.LoopImmediate);
    s->SetLoopCount(ps.LoopCount);
  }
}

void RestoreFsNode(TIsoTree& tree, TIsoTreeNode* parent, const TProjectFsNode& node, bool top,
                   const TVcdProperties& p) {
  TIsoTreeNode* target = parent;
  QString name = node.Name;
  const QString ext = QStringLiteral("EXT/");
  // At the top only, "EXT/NOTES.TXT" goes into an EXT folder, made when missing, under the name
  // "NOTES.TXT".
  if (top && name.startsWith(ext, Qt::CaseInsensitive)) {
    TIsoTreeNode* folder = tree.FindChild(parent, QStringLiteral("EXT"));
    if (!folder) folder = tree.AddVirtualFolder(parent, QStringLiteral("EXT"), true, false);
    if (!folder) return;
    target = folder;
    name = name.mid(ext.size());
  }
  if (node.IsFolder) {
    const QString upper = name.toUpper();
    // Generated folders come back with the tree's rebuild.
    if (top && upper == QLatin1String("SEGMENT") && node.Children.isEmpty()) return;
    if (top && upper == QLatin1String("CDI") && p.DefaultCdiApplication &&
        p.VideoCdType != VideoCdType::Svcd10)
      return;
    // The name the user typed, when the file keeps it; the disc name is made from it again.
    TIsoTreeNode* folder =
        tree.AddVirtualFolder(target, node.LongName.isEmpty() ? name : node.LongName, true, false);
    if (!folder) return;
    for (const TProjectFsNode& child : node.Children) RestoreFsNode(tree, folder, child, false, p);
  } else {
    TIsoTreeNode* file = tree.AddFile(target, node.Src, node.Mixed, true, false);
    // A file the user renamed.
    if (file && !node.LongName.isEmpty() &&
        file->Origin() == QFileInfo(node.Src).absoluteFilePath())
      tree.Rename(file, node.LongName);
  }
}

}  // namespace

// Three refusals in order: integrity line missing or wrong, XML the parser refuses, then a format
// other than the project format. Lines are taken by value, so the caller's list keeps its
// integrity line.
std::optional<ELoadProjectError> ParseProjectLines(QStringList lines, const QString& fileName,
                                                   TProjectDocument& doc) {
  if (!ProjectFile::TakeIntegrity(lines))
    return ELoadProjectError(FormatS(
        Tr(QStringLiteral("The project file %s has been modified outside of the program (its "
                          "integrity value is missing or wrong): it is rejected.")),
        Quoted(fileName)));
  QString format;
  // Joined with LF; the parser only sees the lines the integrity check left.
  TProjectParser parser(lines.join(QLatin1Char('\n')), doc);
  const QString problem = parser.Parse(format);
  if (!problem.isEmpty())
    return ELoadProjectError(
        FormatS(Tr(QStringLiteral("The file %s is not a valid project file (%s).")),
                {Quoted(fileName), problem}));
  if (format != VideoCdXml::ProjectFormat)
    return ELoadProjectError(FormatS(
        Tr(QStringLiteral("The project file %s has the format %s: only projects of the format "
                          "%s can be loaded.")),
        {Quoted(fileName), Quoted(format), VideoCdXml::ProjectFormat}));
  return std::nullopt;
}

std::optional<ELoadProjectError> ReadProjectFile(const QString& fileName, TProjectDocument& doc) {
  const BoundedFile::TRead read = BoundedFile::Read(fileName, ProjectFile::MaxFileBytes);
  // A missing or unreadable file cannot be opened; any other refusal by the bounded reader, such
  // as too many bytes, refuses the file with the reader's reason.
  if (read.Refusal == BoundedFile::TRefusal::Missing ||
      read.Refusal == BoundedFile::TRefusal::Unreadable)
    return ELoadProjectError(
        FormatS(Tr(QStringLiteral("Unable to open the project file %s.")), Quoted(fileName)) +
        QStringLiteral(" (") + read.Reason + QLatin1Char(')'));
  if (!read.Ok())
    return ELoadProjectError(FormatS(Tr(QStringLiteral("The project file %s is refused: %s.")),
                                     {Quoted(fileName), read.Reason}));
  const QString text = QString::fromUtf8(read.Bytes);
  auto error = ParseProjectLines(ProjectFile::SplitLines(text), fileName, doc);
  // Stamped only on success, over the raw bytes read, so ChangedSince compares with exactly what
  // was loaded.
  if (!error) doc.FileStamp = ProjectFile::Stamp(read.Bytes);
  return error;
}

namespace {

// Stable sort: items with the same position keep their order in the file.
QList<TProjectItem> ItemsInOrder(const TProjectDocument& doc) {
  QList<TProjectItem> items;
  for (const TProjectItem& item : doc.Items)
    if (item.Pos > 0) items << item;  // position 0 is the stock video, not a project item
  std::stable_sort(items.begin(), items.end(),
                   [](const TProjectItem& a, const TProjectItem& b) { return a.Pos < b.Pos; });
  return items;
}

}  // namespace

// Same order and same filter as RestoreProject, so the analyses queued ahead cover exactly the
// items it will restore.
QStringList ProjectItemFiles(const TProjectDocument& doc) {
  QStringList files;
  for (const TProjectItem& item : ItemsInOrder(doc)) files << item.Src;
  return files;
}

// Options and the volume title are copied first. Without MPEG files, only those are restored: no
// items, PBC or file tree.
TProjectLoadResult RestoreProject(const TProjectDocument& doc, const TProjectLoadTarget& target) {
  TProjectLoadResult result;
  result.OnlySegments = doc.OnlySegments;
  if (target.Properties) CopyProjectValues(doc.Properties, *target.Properties);
  if (target.IsoTree) target.IsoTree->SetTitle(doc.Properties.VolumeId);
  if (!target.MpegFiles) return result;
  TMpegFiles& files = *target.MpegFiles;

  const QList<TProjectItem> items = ItemsInOrder(doc);

  TSelectionLookup byPlayItem;
  {
    // Its lifetime covers every item added and the PBC restore, and ends before the file tree is
    // rebuilt.
    TPbcUpdateBracket bracket;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const TProjectItem& source = items[i];
      auto* item = new TMpegFile(source.Src,
                                 source.IsSequence ? MpegItemKind::Sequence : MpegItemKind::Still);
      TSelectionLookup ids;
      std::optional<ELoadProjectError> error =
          RestoreItem(source, *item, target.Analyser, byPlayItem, ids);
      // An item that passes its checks but cannot be added is refused like any other.
      if (!error && !files.Add(item))
        error = ELoadProjectError(Tr(QStringLiteral("Error with Selection Object")));
      if (!error) {
        // Ids join the project table only now, so later items are checked against every id taken
        // so far.
        byPlayItem.insert(ids);
        continue;
      }
      delete item;
      ++result.ItemsRefused;
      UserInterface().ShowMessage(TMsgKind::Error, CR + error->Message());
      // Asked only when items remain; answering anything but Yes aborts, clears every file already
      // added and skips both PBC and the file tree.
      if (i + 1 < items.size() &&
          UserInterface().Ask(
              TMsgKind::Confirmation, Tr(QStringLiteral("Do you want to continue ?")),
              TMsgButton::Yes | TMsgButton::No, TMsgButton::Yes) != TMsgButton::Yes) {
        result.Aborted = true;
        break;
      }
    }
    if (result.Aborted)
      files.Clear();
    else
      RestorePbc(doc, byPlayItem);
  }
  if (!result.Aborted && target.IsoTree) {
    if (TIsoTreeNode* root = target.IsoTree->RootNode())
      for (const TProjectFsNode& node : doc.FileSystem)
        RestoreFsNode(*target.IsoTree, root, node, true, doc.Properties);
  }
  return result;
}

// A file that cannot be read or parsed returns a result carrying only the error, with nothing
// restored.
TProjectLoadResult LoadProject(const QString& fileName, const TProjectLoadTarget& target) {
  TProjectDocument doc;
  if (auto error = ReadProjectFile(fileName, doc)) {
    TProjectLoadResult result;
    result.Error = error;
    return result;
  }
  return RestoreProject(doc, target);
}
