/*
 * Reads a VideoCD description (XML) into a project document and prepares it for use.
 * TDescriptionReader makes one forward pass over the root's children: it takes the options, the
 * file tree, the items with their entries and the raw lists. The first problem it finds goes into
 * m_problem, and that stops every loop. After the pass, Assemble checks the lists' links against
 * all the ids gathered, turns the lists into selections and numbers the items. TLinkMaker then
 * points file sources whose names differ from the disc names at symbolic links in a marked folder,
 * which it makes only when the first link is needed. WithAddChecks and AdoptTvSystem fit the later
 * analysis of the items to the TV system of the first video item.
 */
#include "vcdimager/ImportDescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include "base/BoundedFile.h"
#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "model/MpegFile.h"
#include "model/MpegFiles.h"
#include "model/VcdTypesAndConsts.h"
#include "vcdimager/DiscOptionsXml.h"
#include "vcdimager/VcdImagerTools.h"

namespace ImportDescription {
namespace {

using DiscOptionsXml::ToInt;
constexpr DiscOptionsXml::TPolicy kLenient = DiscOptionsXml::TPolicy::Lenient;

// A seconds text ("1.810911") as the project's milliseconds text ("1.810"); empty when it is
// not a time.
QString SecondsText(const QString& text) {
  // Worked through: "1.810911" gives whole "1" and fraction "810911", cut to "1.810"; "12" gives
  // "12.000"; "1.5" gives "1.500". The fraction is cut, not rounded, so "1.8109" gives "1.810".
  // ".5", "1.2.3" (the second dot is no digit) and more than six whole digits give empty.
  const QString t = text.trimmed();
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? t : t.left(dot);
  QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
  if (whole.isEmpty() || whole.size() > 6) return {};
  for (QChar c : whole + fraction)
    if (!c.isDigit()) return {};
  fraction = fraction.left(3);
  while (fraction.size() < 3) fraction += QLatin1Char('0');
  return whole + QLatin1Char('.') + fraction;
}

// A link as read, before its target is checked. Line stays 0 only when the element was absent, and
// Convert relies on that to tell absent from present.
struct TRawLink {
  QString Ref;
  qint64 Line = 0;
};

// A selection or play list as read. Its defaults (Bsn 1, LoopCount 1, immediate loop, no wait)
// stand when the element leaves those children out.
struct TRawList {
  bool Playlist = false;
  QString Id;
  qint64 Line = 0;
  int Bsn = 1;
  TRawLink Prev, Next, Return, Default, Timeout;
  bool HasWait = false;
  int Wait = 0;
  int LoopCount = 1;
  bool LoopImmediate = true;
  QList<TRawLink> PlayItems;
  QList<TRawLink> Selects;
};

class TDescriptionReader {
 public:
  TDescriptionReader(const QByteArray& text, const QString& folder, TProjectDocument& doc)
      : m_xml(text), m_folder(folder), m_doc(doc) {}

  // Empty on success; the problem, naming the element and its line, otherwise.
  QString Read() {
    // False both for a parse error and for text with no element at all; XmlProblem tells the two
    // apart.
    if (!m_xml.readNextStartElement()) return XmlProblem();
    if (m_xml.name() != QLatin1String("videocd"))
      return At(Tr(QStringLiteral("the root element is not \"videocd\"")));
    const QString cls = Attr("class");
    const QString version = Attr("version");
    const std::optional<VideoCdType> type = DiscOptionsXml::DiscType(cls, version);
    if (!type)
      return At(FormatS(Tr(QStringLiteral("the disc type %s is not one this program makes")),
                        cls + QLatin1Char(' ') + version));
    m_doc.Properties.VideoCdType = *type;
    // PBC stays off until Pbc reads a selection or play list.
    m_doc.Properties.PbcEnabled = false;
    // Unknown children are skipped whole. Once a problem is set, no further element is read.
    while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
      const QStringView name = m_xml.name();
      if (name == QLatin1String("option"))
        DiscOptionsXml::ReadOption(m_xml, m_doc.Properties, kLenient);
      else if (name == QLatin1String("info"))
        DiscOptionsXml::ReadInfo(m_xml, m_doc.Properties, kLenient);
      else if (name == QLatin1String("pvd"))
        DiscOptionsXml::ReadPvd(m_xml, m_doc.Properties, kLenient);
      else if (name == QLatin1String("filesystem"))
        m_doc.FileSystem = FsChildren(0, true);
      else if (name == QLatin1String("segment-items"))
        Items(false);
      else if (name == QLatin1String("sequence-items"))
        Items(true);
      else if (name == QLatin1String("pbc"))
        Pbc();
      else
        m_xml.skipCurrentElement();
    }
    // The XML reader's own error is reported only when no problem of the reader's came first.
    if (m_problem.isEmpty() && m_xml.hasError()) return XmlProblem();
    // Links are resolved only after the whole text is read, because a link may name a list, an
    // endlist or a default-entry that comes later in the file.
    if (m_problem.isEmpty()) m_problem = Assemble();
    return m_problem;
  }

 private:
  QString Attr(const char* name) const {
    return m_xml.attributes().value(QLatin1String(name)).toString();
  }
  // "the element <NAME> (line N): PROBLEM" for the element just read.
  QString At(const QString& problem, qint64 line = -1) const {
    return FormatS(Tr(QStringLiteral("line %s")),
                   QString::number(line < 0 ? m_xml.lineNumber() : line)) +
           QStringLiteral(", <") + m_xml.name().toString() + QStringLiteral(">: ") + problem;
  }
  QString AtId(const QString& element, const QString& id, qint64 line,
               const QString& problem) const {
    return FormatS(Tr(QStringLiteral("line %s")), QString::number(line)) + QStringLiteral(", <") +
           element + (id.isEmpty() ? QString() : QStringLiteral(" id=\"") + id + QLatin1Char('"')) +
           QStringLiteral(">: ") + problem;
  }
  QString XmlProblem() const {
    return FormatS(Tr(QStringLiteral("line %s")), QString::number(m_xml.lineNumber())) +
           QStringLiteral(": ") +
           (m_xml.hasError() ? m_xml.errorString() : Tr(QStringLiteral("no element")));
  }
  // A single counter is shared by items, entries, lists, play-items, selects, folders and files.
  // The first call past MaxElements (5000) records the problem, a later one keeps the first, and
  // false tells the caller to stop.
  bool Count() {
    if (++m_elements <= MaxElements) return true;
    if (m_problem.isEmpty()) m_problem = At(Tr(QStringLiteral("too many elements")));
    return false;
  }
  // Text in nested child elements is dropped, not appended.
  QString Text() { return m_xml.readElementText(QXmlStreamReader::SkipChildElements); }

  // A relative src is taken from the description's folder; an absolute one stays as it is.
  // cleanPath folds "..": folder "/rips/a" with "../b/x.mpg" gives "/rips/b/x.mpg".
  QString Source(const QString& src) const {
    if (src.isEmpty()) return {};
    return QDir::cleanPath(QDir(m_folder).absoluteFilePath(src));
  }

  // The files the builder makes itself are left out: they come back with the next build.
  static bool IsGeneratedExtFile(const QString& name) {
    // A prefix match on the upper-cased name, so "scandata.dat;1" is left out too.
    const QString upper = name.toUpper();
    return upper.startsWith(QLatin1String("PSD_X.VCD")) ||
           upper.startsWith(QLatin1String("LOT_X.VCD")) ||
           upper.startsWith(QLatin1String("SCANDATA.DAT"));
  }

  // The top of the file system: the user's folders and files.
  QList<TProjectFsNode> FsChildren(int depth, bool top) {
    QList<TProjectFsNode> nodes;
    while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
      if (m_xml.name() != QLatin1String("folder") && m_xml.name() != QLatin1String("file")) {
        m_xml.skipCurrentElement();
        continue;
      }
      // A node whose reading failed is still appended, but the problem it set ends the loop and
      // Parse discards the document.
      TProjectFsNode node = FsNode(depth);
      const bool ext = node.Name.compare(QLatin1String("EXT"), Qt::CaseInsensitive) == 0;
      const bool segment = node.Name.compare(QLatin1String("SEGMENT"), Qt::CaseInsensitive) == 0;
      // Only the EXT folder's direct children are lifted, and only its generated files (not
      // folders) are dropped. Its subfolders keep their own children unprefixed.
      if (top && node.IsFolder && ext) {
        // The builder makes EXT itself: its user files are described as "EXT/NAME".
        for (TProjectFsNode child : node.Children) {
          if (!child.IsFolder && IsGeneratedExtFile(child.Name)) continue;
          child.Name = QStringLiteral("EXT/") + child.Name;
          nodes << child;
        }
      } else if (!(top && node.IsFolder && segment && node.Children.isEmpty())) {
        nodes << node;
      }
    }
    return nodes;
  }

  // One folder or file element whose start tag has just been read.
  TProjectFsNode FsNode(int depth) {
    TProjectFsNode node;
    node.IsFolder = m_xml.name() == QLatin1String("folder");
    // Counted before the depth check. On failure the element is left unread, which is harmless
    // because the problem stops every loop.
    if (!Count()) return node;
    // The top folders have depth 0, so with MaxFolderDepth 16 a folder at depth 16 is refused. A
    // file at that depth, inside a depth-15 folder, is still taken.
    if (node.IsFolder && depth >= MaxFolderDepth) {
      m_problem = At(Tr(QStringLiteral("folders nested too deep")));
      return node;
    }
    node.Src = Source(Attr("src"));
    node.Mixed = Attr("format") == QLatin1String("mixed");
    // A file element ignores nested folder and file elements. When there are several <name>
    // children, the last one wins.
    while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
      if (m_xml.name() == QLatin1String("name"))
        node.Name = Text();
      else if (node.IsFolder &&
               (m_xml.name() == QLatin1String("folder") || m_xml.name() == QLatin1String("file")))
        node.Children << FsNode(depth + 1);
      else
        m_xml.skipCurrentElement();
    }
    return node;
  }

  // Items, entries, default-entries, endlists and lists share one id space, so an entry may not
  // reuse a list's id. An empty id is refused.
  bool UniqueId(const QString& id, const QString& element) {
    if (id.isEmpty()) {
      m_problem = At(FormatS(Tr(QStringLiteral("the %s has no id")), element));
      return false;
    }
    if (m_ids.contains(id)) {
      m_problem = At(FormatS(Tr(QStringLiteral("The ID %s is not unique...")), Quoted(id)));
      return false;
    }
    m_ids.insert(id);
    return true;
  }

  void Items(bool sequences) {
    const QLatin1String element =
        sequences ? QLatin1String("sequence-item") : QLatin1String("segment-item");
    while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
      if (m_xml.name() != element) {
        m_xml.skipCurrentElement();
        continue;
      }
      if (!Count()) return;
      TProjectItem item;
      item.IsSequence = sequences;
      // The fingerprint is not checked for an imported item.
      item.CheckFingerprint = false;
      item.Src = Source(Attr("src"));
      item.Id = Attr("id");
      // The file is checked before the id, so an item lacking both is reported for its file.
      if (item.Src.isEmpty()) {
        m_problem = At(Tr(QStringLiteral("the item names no file")));
        return;
      }
      if (!UniqueId(item.Id, element)) return;
      while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("default-entry")) {
          // The item's start: a list that plays it plays the item.
          const QString id = Attr("id");
          if (!id.isEmpty()) {
            if (!UniqueId(id, QStringLiteral("default-entry"))) return;
            m_alias.insert(id, item.Id);
          }
          m_xml.skipCurrentElement();
        } else if (m_xml.name() == QLatin1String("entry")) {
          if (!Count()) return;
          TProjectEntry entry;
          entry.Id = Attr("id");
          // Taken before Text(), which moves the reader to the element's end tag.
          const qint64 line = m_xml.lineNumber();
          if (!UniqueId(entry.Id, QStringLiteral("entry"))) return;
          entry.Seconds = SecondsText(Text());
          // "0", "0.0" and "0.0004" all become "0.000" and are refused, as is text that is no
          // time.
          if (entry.Seconds.isEmpty() || entry.Seconds == QLatin1String("0.000")) {
            m_problem = AtId(
                QStringLiteral("entry"), entry.Id, line,
                Tr(QStringLiteral("a chapter at the time 0 (a description-only rip writes every "
                                  "chapter time as 0: rip the sequences too)")));
            return;
          }
          item.Entries << entry;
        } else {
          m_xml.skipCurrentElement();
        }
      }
      // Appended only after all its entries are read. A return above leaves the item out, but the
      // problem then discards the whole document.
      m_doc.Items << item;
    }
  }

  TRawLink Link() {
    // A link element without a ref attribute still gets a non-zero line, so Convert marks it
    // present with no target.
    TRawLink link{Attr("ref"), m_xml.lineNumber()};
    m_xml.skipCurrentElement();
    return link;
  }

  void Pbc() {
    while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
      const QStringView name = m_xml.name();
      const bool selection = name == QLatin1String("selection");
      const bool playlist = name == QLatin1String("playlist");
      // Endlist ids only become link targets (see Target). They are neither counted nor made into
      // lists.
      if (name == QLatin1String("endlist")) {
        const QString id = Attr("id");
        if (!UniqueId(id, QStringLiteral("endlist"))) return;
        m_ends.insert(id);
        m_xml.skipCurrentElement();
        continue;
      }
      if (!selection && !playlist) {
        m_xml.skipCurrentElement();
        continue;
      }
      if (!Count()) return;
      TRawList list;
      list.Playlist = playlist;
      list.Id = Attr("id");
      list.Line = m_xml.lineNumber();
      if (!UniqueId(list.Id, name.toString())) return;
      while (m_problem.isEmpty() && m_xml.readNextStartElement()) {
        const QStringView child = m_xml.name();
        if (child == QLatin1String("bsn")) {
          list.Bsn = ToInt(Text(), 1);
        } else if (child == QLatin1String("prev")) {
          list.Prev = Link();
        } else if (child == QLatin1String("next")) {
          list.Next = Link();
        } else if (child == QLatin1String("return")) {
          list.Return = Link();
        } else if (child == QLatin1String("default")) {
          list.Default = Link();
        } else if (child == QLatin1String("timeout")) {
          list.Timeout = Link();
        } else if (child == QLatin1String("wait")) {
          list.HasWait = true;
          list.Wait = ToInt(Text(), 0);
        } else if (child == QLatin1String("loop")) {
          // Only "delayed" makes the loop wait; any other value, or none, keeps it immediate.
          list.LoopImmediate = Attr("jump-timing") != QLatin1String("delayed");
          list.LoopCount = ToInt(Text(), 1);
        } else if (child == QLatin1String("play-item")) {
          if (!Count()) return;
          list.PlayItems << Link();
        } else if (child == QLatin1String("select")) {
          if (!Count()) return;
          list.Selects << Link();
        } else if (child == QLatin1String("multi-default") ||
                   child == QLatin1String("previous-disc") || child == QLatin1String("next-disc")) {
          m_problem = At(Tr(QStringLiteral("this link cannot be made in a project")));
          return;
        } else {
          m_xml.skipCurrentElement();
        }
      }
      // Checked after the whole list is read. A selection with several play-items passes here;
      // Assemble uses only its first one.
      if (playlist && list.PlayItems.size() > 1) {
        m_problem = AtId(QStringLiteral("playlist"), list.Id, list.Line,
                         Tr(QStringLiteral("a play list of several items cannot be made in a "
                                           "project (each item has a list of its own)")));
        return;
      }
      m_lists << list;
      m_doc.Properties.PbcEnabled = true;
    }
  }

  // A link's target as the project names it.
  bool Target(const TRawLink& link, const QString& element, QString& ref) {
    if (m_ends.contains(link.Ref)) {
      ref = QStringLiteral("Selection-end");
      return true;
    }
    if (!m_listIds.contains(link.Ref)) {
      m_problem = AtId(element, link.Ref, link.Line,
                       Tr(QStringLiteral("the link leads to no list of this description")));
      return false;
    }
    ref = link.Ref;
    return true;
  }

  bool Convert(const TRawLink& raw, const QString& element, TProjectLink& link) {
    // An absent link leaves `link` untouched and not present. A present one without a ref stays
    // present without a target.
    if (raw.Line == 0) return true;
    link.Present = true;
    return raw.Ref.isEmpty() || Target(raw, element, link.Ref);
  }

  QString Assemble() {
    // All list ids are collected first, so a link can name a list defined after it.
    for (const TRawList& list : m_lists) m_listIds.insert(list.Id);
    // The owner of every item and entry id, for the order of the items.
    QHash<QString, int> owner;
    // Maps each item's id and each of its entries' ids to the item's index. For example, items
    // sequence-00 (entry-001, entry-002) and segment-0000 give {sequence-00:0, entry-001:0,
    // entry-002:0, segment-0000:1}.
    for (int i = 0; i < m_doc.Items.size(); ++i) {
      owner.insert(m_doc.Items[i].Id, i);
      for (const TProjectEntry& e : m_doc.Items[i].Entries) owner.insert(e.Id, i);
    }
    // A default-entry alias gets its item's index; its value is always the id of an item appended
    // by Items.
    for (auto it = m_alias.cbegin(); it != m_alias.cend(); ++it)
      owner.insert(it.key(), owner.value(it.value()));
    QList<int> order;
    QSet<QString> played;
    for (const TRawList& list : m_lists) {
      const QString element =
          list.Playlist ? QStringLiteral("playlist") : QStringLiteral("selection");
      // The list is refused when it has no play-item or its first has an empty ref.
      if (list.PlayItems.isEmpty() || list.PlayItems[0].Ref.isEmpty())
        return AtId(element, list.Id, list.Line,
                    Tr(QStringLiteral("a list that plays nothing cannot be made in a project")));
      // Resolving the alias makes a default-entry and its item count as the same target for the
      // duplicate check below.
      const QString ref = m_alias.value(list.PlayItems[0].Ref, list.PlayItems[0].Ref);
      if (!owner.contains(ref))
        return AtId(QStringLiteral("play-item"), ref, list.PlayItems[0].Line,
                    Tr(QStringLiteral("the list plays what is no item or entry of this "
                                      "description")));
      // One selection per item or entry id. Two lists playing entry-001 and entry-002 of one item
      // both pass, and the item enters `order` once.
      if (played.contains(ref))
        return AtId(element, list.Id, list.Line,
                    Tr(QStringLiteral("a second list playing the same item or entry cannot be "
                                      "made in a project")));
      played.insert(ref);
      // Items take their places in the order of the first list that plays them.
      if (!order.contains(owner.value(ref))) order << owner.value(ref);

      TProjectSelection s;
      s.Id = list.Id;
      s.PlayItem = ref;
      // Every imported selection states its BSN; it is 1 when the list gave none.
      s.HasBsn = true;
      s.Bsn = list.Bsn;
      s.Keys = !list.Selects.isEmpty();
      for (const TRawLink& key : list.Selects) {
        TProjectKey k;
        // A select without a ref keeps an empty key in its place, so the keys after it keep their
        // numbers. A bad ref returns the problem Target recorded.
        if (!key.Ref.isEmpty() && !Target(key, QStringLiteral("select"), k.Ref)) return m_problem;
        s.Selects << k;
      }
      if (!Convert(list.Prev, QStringLiteral("prev"), s.Prev) ||
          !Convert(list.Next, QStringLiteral("next"), s.Next) ||
          !Convert(list.Return, QStringLiteral("return"), s.Return) ||
          !Convert(list.Default, QStringLiteral("default"), s.Default) ||
          !Convert(list.Timeout, QStringLiteral("timeout"), s.Timeout))
        return m_problem;
      s.HasWait = list.HasWait;
      s.Wait = list.Wait;
      s.LoopCount = list.LoopCount;
      s.LoopImmediate = list.LoopImmediate;
      // Parse turns numeric keys off first; any selection with keys turns them on.
      if (s.Keys) m_doc.Properties.PbcUseNumericKeys = true;
      m_doc.Selections << s;
    }
    // Items no list plays follow, sequences first, in the description's order.
    for (bool sequences : {true, false})
      for (int i = 0; i < m_doc.Items.size(); ++i)
        if (m_doc.Items[i].IsSequence == sequences && !order.contains(i)) order << i;
    for (int pos = 0; pos < order.size(); ++pos) m_doc.Items[order[pos]].Pos = pos + 1;
    if (!m_lists.isEmpty() && m_doc.Selections.isEmpty()) m_doc.Properties.PbcEnabled = false;
    return {};
  }

  QXmlStreamReader m_xml;
  QString m_folder;
  TProjectDocument& m_doc;
  // The first problem found; while it is set, every reading loop ends.
  QString m_problem;
  int m_elements = 0;
  QSet<QString> m_ids;
  // Ids of endlists: valid link targets that are not lists.
  QSet<QString> m_ends;
  QSet<QString> m_listIds;
  // A default-entry's id mapped to its item's id.
  QHash<QString, QString> m_alias;
  QList<TRawList> m_lists;
};

}  // namespace

std::optional<ELoadProjectError> Parse(const QByteArray& text, const QString& folder,
                                       TProjectDocument& doc) {
  // Numeric keys start off, since Assemble only turns them on.
  doc = TProjectDocument();
  doc.Properties.PbcUseNumericKeys = false;
  TDescriptionReader reader(text, folder, doc);
  const QString problem = reader.Read();
  if (problem.isEmpty()) return std::nullopt;
  // On failure the caller gets an empty document, never a half-read one.
  doc = TProjectDocument();
  return ELoadProjectError(problem);
}

std::optional<ELoadProjectError> Read(const QString& fileName, TProjectDocument& doc) {
  QFile file(fileName);
  // The size is checked before readAll, so an oversized file is never loaded.
  if (!file.open(QIODevice::ReadOnly))
    return ELoadProjectError(
        FormatS(Tr(QStringLiteral("Unable to open the description %s.")), Quoted(fileName)));
  // A description is a few hundred kilobytes at most; a bigger file is not one.
  if (file.size() > 64 * 1024 * 1024)
    return ELoadProjectError(
        FormatS(Tr(QStringLiteral("The file %s is too big to be a VideoCD description.")),
                Quoted(fileName)));
  // Relative src paths are resolved from the description's own absolute folder.
  const auto error = Parse(file.readAll(), QFileInfo(fileName).absolutePath(), doc);
  if (!error) return std::nullopt;
  return ELoadProjectError(
      FormatS(Tr(QStringLiteral("The description %s cannot be opened as a project: %s.")),
              {Quoted(fileName), error->Message()}));
}

namespace {

// The name of the mark an import leaves in the links folder it made: it names the description.
const QString kImportMark = QStringLiteral(".corvida-import");

// Makes the links of the disc names below a folder that the import makes itself, and never
// goes through a link: the folder is taken only when it is the one an import of the same
// description made (its mark names it), nothing in it is followed when it is a link, and
// nothing there is replaced.
class TLinkMaker {
 public:
  // The description path is made absolute, so the mark written and the mark compared match however
  // the caller named the file.
  TLinkMaker(const QString& root, const QString& description)
      : m_root(root), m_description(QFileInfo(description).absoluteFilePath()) {}

  // Walks the tree and rewrites in place the Src of each file that needs a link. A top-level
  // "EXT/INFO.TXT" with Src ".../_ext_info.txt" becomes the link ROOT/EXT/INFO.TXT, and Src then
  // names that link. Nodes handled before a failure keep their new Src.
  bool Nodes(QList<TProjectFsNode>& nodes, const QString& relative, bool top, QString* error) {
    for (TProjectFsNode& node : nodes) {
      QString name = node.Name;
      QString where = relative;
      // Undoes the reader's flattening of EXT: the name goes back under an EXT folder.
      if (top && name.startsWith(QLatin1String("EXT/"), Qt::CaseInsensitive)) {
        where = QStringLiteral("EXT");
        name = name.mid(4);
      }
      // At the root the mark's own name is refused too, so no link can take the mark's place;
      // under EXT it is allowed.
      if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
          name == QLatin1String("..") || (top && where.isEmpty() && name == kImportMark)) {
        if (error) *error = FormatS(Tr(QStringLiteral("%s is not a file name")), Quoted(node.Name));
        return false;
      }
      const QString inner = where.isEmpty() ? name : where + QLatin1Char('/') + name;
      if (node.IsFolder) {
        // A folder itself makes nothing on disc; folders are made only on the way to a link.
        if (!Nodes(node.Children, inner, false, error)) return false;
        continue;
      }
      // A file already named as on the disc (ignoring case) needs no link: its Src stays and no
      // folder is made, so a document needing no link leaves the disk untouched.
      if (QFileInfo(node.Src).fileName().compare(name, Qt::CaseInsensitive) == 0) continue;
      if (!Folder(where, error)) return false;
      const QString link = m_root + QLatin1Char('/') + inner;
      const QString target = QFileInfo(node.Src).absoluteFilePath();
      const QFileInfo existing(link);
      // A link of an earlier import pointing at the same file is reused, so importing again
      // succeeds.
      if (existing.isSymLink() && existing.symLinkTarget() == target) {
        node.Src = link;
        continue;
      }
      // isSymLink also catches a dangling link, which exists() reports as missing.
      if (existing.isSymLink() || existing.exists()) {
        if (error)
          *error = FormatS(Tr(QStringLiteral("%s exists already: the import does not replace it.")),
                           Quoted(link));
        return false;
      }
      if (!QFile::link(target, link)) {
        if (error) *error = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + link;
        return false;
      }
      node.Src = link;
    }
    return true;
  }

 private:
  // The links folder itself, checked or made (with its mark) on first use.
  bool Root(QString* error) {
    // Checked or made once per maker; later links skip the checks.
    if (m_rootReady) return true;
    const QFileInfo info(m_root);
    const QString mark = m_root + QLatin1Char('/') + kImportMark;
    if (info.isSymLink()) {
      if (error)
        *error = FormatS(Tr(QStringLiteral("%s is a symbolic link: the import does not make its "
                                           "links there.")),
                         Quoted(m_root));
      return false;
    }
    if (info.exists()) {
      const BoundedFile::TRead read = BoundedFile::Read(mark, 65536);
      // The folder counts as this import's only when it is a folder, its mark is no link and can
      // be read within 64 KiB, and the mark's trimmed text equals the absolute description path.
      const bool ours = info.isDir() && !QFileInfo(mark).isSymLink() && read.Ok() &&
                        QString::fromUtf8(read.Bytes).trimmed() == m_description;
      if (!ours) {
        if (error)
          *error = FormatS(Tr(QStringLiteral("%s exists and was not made by an import of this "
                                             "description: the import does not make its links "
                                             "there.")),
                           Quoted(m_root));
        return false;
      }
    } else {
      QFile markFile(mark);
      // mkdir fails when the folder appeared meanwhile, and NewOnly refuses an existing mark. The
      // mark is written with a newline that the check above trims away.
      if (!QDir().mkdir(m_root) || !markFile.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
          markFile.write(m_description.toUtf8() + '\n') < 0) {
        if (error) *error = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + m_root;
        return false;
      }
    }
    m_rootReady = true;
    return true;
  }

  // A folder below the root ("EXT/sub"), each level made when missing; a level that is a link
  // or no folder is refused.
  bool Folder(const QString& relative, QString* error) {
    // Every level is checked in turn, so no path through a link is ever used. An empty `relative`
    // checks only the root.
    if (!Root(error)) return false;
    QString path = m_root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      path += QLatin1Char('/') + part;
      const QFileInfo info(path);
      if (info.isSymLink() || (info.exists() && !info.isDir())) {
        if (error)
          *error = FormatS(Tr(QStringLiteral("%s exists already: the import does not replace it.")),
                           Quoted(path));
        return false;
      }
      if (!info.exists() && !QDir().mkdir(path)) {
        if (error) *error = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + path;
        return false;
      }
    }
    return true;
  }

  QString m_root;
  QString m_description;
  bool m_rootReady = false;
};

}  // namespace

QString LinkFolderFor(const QString& descriptionFile) {
  const QFileInfo info(descriptionFile);
  // "/rips/disc.xml" gives "/rips/disc_files"; completeBaseName keeps inner dots, so "a.b.xml"
  // gives "a.b_files".
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
         QStringLiteral("_files");
}

bool LinkDiscNames(TProjectDocument& doc, const QString& descriptionFile, QString* error) {
  // A new maker per call, so the root is checked afresh each time.
  TLinkMaker maker(LinkFolderFor(descriptionFile), descriptionFile);
  return maker.Nodes(doc.FileSystem, QString(), true, error);
}

TProjectItemAnalyser WithAddChecks(TProjectItemAnalyser analyse,
                                   const MpegChecks::TAcceptanceInput& input,
                                   const TMpegFiles& files) {
  // The TV system the items are checked against: the first video item's, once it is known.
  auto system = std::make_shared<std::optional<TvSystem>>();
  return [analyse = std::move(analyse), input, &files, system](TMpegFile& item, QString& refusal) {
    const QString path = item.FullPath();
    // The same names an added file may have; a device or a named pipe is no MPEG file. (The
    // analysis runs the standard builder's tools.)
    if (MpegChecks::CheckFileName(path, VcdImagerTools::StandardFlavour).Verdict !=
        MpegChecks::TNameVerdict::Accepted) {
      refusal = FormatS(Tr(QStringLiteral("%s is not an MPEG file that can be added (a regular "
                                          "file with the extension .mpg, .mpeg, .m1p, .m2p or "
                                          ".mmd).")),
                        Quoted(path));
      return false;
    }
    // An empty `analyse` leaves only the checks.
    if (analyse && !analyse(item, refusal)) return false;
    MpegChecks::TAcceptanceInput gate = input;
    // The counts are read at each call, so they include the items that have joined `files` so far.
    gate.NbItems = files.Count();
    gate.NbSequences = files.NbSequences();
    gate.NbSegments = files.NbSegments();
    gate.OfferTvSystemChange = false;
    // Set once, by the first item with a known frame rate class. Until then the gate keeps the
    // input's system.
    if (!system->has_value() && item.VideoFrameRateClass() != FrameRateClass::Unknown)
      *system = TvSystemFromFrameRateClass(item.VideoFrameRateClass(), gate.System);
    if (system->has_value()) gate.System = **system;
    if (!MpegChecks::AcceptAnalysedMpeg(item, gate)) {
      refusal = FormatS(Tr(QStringLiteral("%s is refused by the checks of an added MPEG file.")),
                        Quoted(path));
      return false;
    }
    return true;
  };
}

void AdoptTvSystem(const TMpegFiles& files, TDiscOptions& options) {
  for (int i = 0; i < files.Count(); ++i) {
    // The first item in file order with a known rate decides, and NtscFilm counts as NTSC. For
    // example, rates Unknown, Pal, Ntsc give PAL.
    switch (files.Item(i)->VideoFrameRateClass()) {
      case FrameRateClass::Pal: options.TvSystem = TvSystem::Pal; return;
      case FrameRateClass::Ntsc:
      case FrameRateClass::NtscFilm: options.TvSystem = TvSystem::Ntsc; return;
      case FrameRateClass::Unknown: break;
    }
  }
}

}  // namespace ImportDescription
