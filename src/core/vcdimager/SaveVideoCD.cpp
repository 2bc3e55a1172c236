/*
 * Turns the project's properties into the lines of an XML (S)VCD description, written into the
 * Lines list of the TVcdProperties it is given. There are two forms: the description the image
 * builder reads, with its DOCTYPE, or a project file that wraps the same videocd element in a
 * corvida element with the project options and extra attributes (positions, CRCs, sizes, long
 * names, default and itself flags). WriteDescription and WriteProject each run a
 * TDescriptionWriter. Its Write renumbers every PBC selection, then writes the header and the
 * sections in a fixed order through TXmlLines, which indents each element and adds a comment only
 * when the properties ask for XML comments. The filesystem section comes from the ISO tree through
 * CollectEntries and WriteEntries, and every finished line has its non-ASCII characters turned
 * into numeric references.
 */
#include "vcdimager/SaveVideoCD.h"

#include <QFileInfo>
#include <utility>

#include "iso/IsoTree.h"
#include "model/MpegFiles.h"

namespace VideoCdXml {

// Escapes text for element content or a double-quoted attribute value. &, <, > and the double
// quote become entities, and tab, line feed and carriage return become numeric references so they
// survive inside attributes. Other characters below 32 are dropped and the rest are copied, so
// "a<b" gives "a&lt;b".
QString EscapeValue(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      case '\t': out += QStringLiteral("&#9;"); break;
      case '\n': out += QStringLiteral("&#10;"); break;
      case '\r': out += QStringLiteral("&#13;"); break;
      default:
        if (c.unicode() >= 32) out += c;
    }
  }
  return out;
}

// Spells every character above code 126 as a decimal reference, so the written file is pure ASCII;
// the first pass returns the line untouched when nothing needs it. The second pass walks UCS-4
// code points, so a character outside the basic plane gives one reference rather than one per
// surrogate: code point 8364 becomes "&#8364;".
QString EscapeNonAscii(const QString& line) {
  bool plain = true;
  for (const QChar c : line)
    if (c.unicode() > 126) plain = false;
  if (plain) return line;
  QString out;
  out.reserve(line.size() + 16);
  for (const char32_t code : line.toUcs4()) {
    if (code > 126)
      out += QStringLiteral("&#") + QString::number(static_cast<quint32>(code)) + QLatin1Char(';');
    else
      out += QChar(static_cast<char16_t>(code));
  }
  return out;
}

// Makes a name fit inside an XML comment. Each character of the listed code points becomes the
// plain letter given, and space, hyphen, dot, colon, underscore, ASCII digits and letters stay.
// Every other character becomes an underscore, so "A&B" gives "A_B".
QString SafeCommentText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    char plain = 0;
    switch (u) {
      case 0xE8:
      case 0xE9:
      case 0xEA:
      case 0xEB: plain = 'e'; break;
      case 0xE0:
      case 0xE2:
      case 0xE3:
      case 0xE4: plain = 'a'; break;
      case 0xEC:
      case 0xED: plain = 'i'; break;
      case 0xF2:
      case 0xF3:
      case 0xF4: plain = 'o'; break;
      case 0xF9:
      case 0xFB:
      case 0xFC: plain = 'u'; break;
      case 0xC8:
      case 0xC9:
      case 0xCA:
      case 0xCB: plain = 'E'; break;
      case 0xC0:
      case 0xC2:
      case 0xC3:
      case 0xC4: plain = 'A'; break;
      case 0xCC:
      case 0xCD: plain = 'I'; break;
      case 0xD2:
      case 0xD3:
      case 0xD4: plain = 'O'; break;
      case 0xD9:
      case 0xDB:
      case 0xDC: plain = 'U'; break;
      default:
        if (u == ' ' || u == '-' || u == '.' || u == ':' || u == '_' || (u >= '0' && u <= '9') ||
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
          plain = static_cast<char>(u);
        else
          plain = '_';
    }
    out += QLatin1Char(plain);
  }
  while (out.contains(QLatin1String("--"))) out.replace(QLatin1String("--"), QLatin1String("-"));
  return out;
}

// Zero-pads to at least three digits without cutting: 7 gives "Selection-007", 1234 gives
// "Selection-1234".
QString SelectionIdText(int number) {
  return QStringLiteral("Selection-") + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// Gives the selections consecutive ids in item order and, within an item, in entry-point order,
// counting only entries that have a selection. The refs written in the pbc section come from these
// ids, so this must run before any of them is written. The end selection, when present, gets
// "Selection-end".
void NumberSelections(TMpegFiles* items) {
  if (!items) return;
  int counter = 0;
  for (int i = 0; i < items->Count(); ++i) {
    const TEntryPointsList* entries = items->Item(i)->EntryPoints();
    for (int e = 0; e < entries->Count(); ++e)
      if (TPbcSelection* s = entries->Selection(e)) s->SetSelectionId(SelectionIdText(counter++));
  }
  if (TPbcSelection* end = SelectionEnd()) end->SetSelectionId(QStringLiteral("Selection-end"));
}

}  // namespace VideoCdXml

namespace {

using namespace VideoCdXml;

// One attribute of an element; a TAttrs list keeps the order in which the attributes are written.
struct TAttr {
  QString Name;
  QString Value;
};
using TAttrs = QList<TAttr>;

QString Bool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString Int(qint64 value) { return QString::number(value); }

// Writes lines of one element each, indented from a base level.
class TXmlLines {
 public:
  // Appends to the caller's list, held by reference, so the list must outlive the writer;
  // baseLevel shifts every level, and comments decides whether comment arguments are written at
  // all.
  TXmlLines(QStringList& lines, int baseLevel, bool comments)
      : m_lines(lines), m_base(baseLevel), m_comments(comments) {}

  // Appends the line as is: no indentation, escaping or comment.
  void Raw(const QString& line) { m_lines << line; }
  void Open(int level, const QString& name, const TAttrs& attrs = {}, const QString& comment = {}) {
    Add(level, StartTag(name, attrs) + QLatin1Char('>'), comment);
  }
  void Close(int level, const QString& name) {
    Add(level, QStringLiteral("</") + name + QLatin1Char('>'), {});
  }
  void Empty(int level, const QString& name, const TAttrs& attrs = {},
             const QString& comment = {}) {
    Add(level, StartTag(name, attrs) + QStringLiteral("/>"), comment);
  }
  // Writes a one-line element with escaped content, e.g. Text(2, "name", "A&B") gives
  // <name>A&amp;B</name> indented by (base + 2) * 2 spaces.
  void Text(int level, const QString& name, const QString& text, const TAttrs& attrs = {},
            const QString& comment = {}) {
    Add(level,
        StartTag(name, attrs) + QLatin1Char('>') + EscapeValue(text) + QStringLiteral("</") + name +
            QLatin1Char('>'),
        comment);
  }

 private:
  // Attribute values are escaped; element and attribute names are written as given.
  static QString StartTag(const QString& name, const TAttrs& attrs) {
    QString tag = QLatin1Char('<') + name;
    for (const TAttr& a : attrs)
      tag += QLatin1Char(' ') + a.Name + QStringLiteral("=\"") + EscapeValue(a.Value) +
             QLatin1Char('"');
    return tag;
  }
  // Indents by two spaces per level, so in a project (base 1) a level-2 element gets six spaces. A
  // comment goes after the element on the same line, and an empty comment is never written.
  void Add(int level, const QString& text, const QString& comment) {
    QString line = QString((m_base + level) * 2, QLatin1Char(' ')) + text;
    if (m_comments && !comment.isEmpty())
      line += QStringLiteral(" <!-- ") + comment + QStringLiteral(" -->");
    m_lines << line;
  }

  QStringList& m_lines;
  int m_base;
  bool m_comments;
};

// One entry of the `filesystem` part.
struct TFsEntry {
  // True for a folder, which uses Children; a file uses Src and Mixed instead.
  bool Folder = false;
  QString Name;
  // The name the user gave, when the disc name or the source file's name does not tell it.
  QString LongName;
  // The file's source path, written as its src attribute.
  QString Src;
  // Written as format="mixed" on the file element.
  bool Mixed = false;
  QList<TFsEntry> Children;
};

// True when any direct child is not built in; used to drop a built-in EXT folder the user put
// nothing in.
bool HasUserChild(const TIsoTreeNode* node) {
  for (int i = 0; i < node->ChildCount(); ++i)
    if (!node->Child(i)->BuiltIn()) return true;
  return false;
}

// The entries below a node, folders first (the document type demands it).
//
// The image builder makes the top-level EXT folder itself and fails on a folder element of that
// name, so what the user put in EXT is written at the top level with "EXT/" in front of its
// name, which the builder places in its own EXT folder.
QList<TFsEntry> CollectEntries(const TIsoTreeNode* node, bool top, bool inCdi,
                               bool emptySegmentFolder, const QString& prefix = {}) {
  // inCdi marks nodes below the built-in CDI folder; emptySegmentFolder is passed down unchanged
  // to every level.
  QList<TFsEntry> folders;
  QList<TFsEntry> files;
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TIsoTreeNode* child = node->Child(i);
    // Nodes being deleted are left out of what is written.
    if (child->Deleting()) continue;
    const QString upper = child->Text().toUpper();
    if (child->IsFolder()) {
      // The prefix is empty only in calls that did not come from the EXT flattening, so only the
      // top-level EXT folder is flattened.
      if (top && upper == QLatin1String("EXT") && prefix.isEmpty()) {
        if (child->BuiltIn() && !HasUserChild(child)) continue;
        const QList<TFsEntry> inner = CollectEntries(child, false, false, emptySegmentFolder,
                                                     child->Text() + QLatin1Char('/'));
        // Its subfolders and files join the top-level lists, so folders still come before files.
        for (const TFsEntry& e : inner) (e.Folder ? folders : files) << e;
        continue;
      }
      // Of the built-in folders, only the top-level CDI folder is written, plus the top-level
      // SEGMENT folder when an empty segment folder is asked for; any other built-in folder is
      // skipped.
      const bool cdi = top && child->BuiltIn() && upper == QLatin1String("CDI");
      const bool segment = top && child->BuiltIn() && upper == QLatin1String("SEGMENT");
      if (child->BuiltIn() && !cdi && !(segment && emptySegmentFolder)) continue;
      TFsEntry folder;
      folder.Folder = true;
      folder.Name = prefix + child->Text();
      if (child->Name() != child->Text()) folder.LongName = child->Name();
      // The SEGMENT folder is written without its children; everything below the CDI folder is
      // collected with inCdi set.
      if (!segment)
        folder.Children = CollectEntries(child, false, cdi || inCdi, emptySegmentFolder);
      folders << folder;
    } else {
      // Built-in files are skipped, except those below the CDI folder that have a source file on
      // disk.
      if (child->BuiltIn() && !(inCdi && !child->Origin().isEmpty())) continue;
      TFsEntry file;
      file.Name = prefix + child->Text();
      // A long name is kept only when the node's name differs from the source file's name, e.g. a
      // node named "Intro.mpg" whose source is "/x/clip.mpg".
      if (child->Name() != QFileInfo(child->Origin()).fileName()) file.LongName = child->Name();
      file.Src = child->Origin();
      file.Mixed = child->MixedMode();
      files << file;
    }
  }
  return folders + files;
}

// A project keeps the names the user gave (the disc has only their ISO 9660 form); a
// description for the image builder has no place for them.
void WriteEntries(TXmlLines& x, int level, const QList<TFsEntry>& entries, bool project) {
  // Recurses into folders one level deeper each time. Each entry is an element holding a name
  // child; a file carries src, then format, then long-name, in that order.
  for (const TFsEntry& e : entries) {
    const bool longName = project && !e.LongName.isEmpty();
    if (e.Folder) {
      x.Open(level, QStringLiteral("folder"),
             longName ? TAttrs{{QStringLiteral("long-name"), e.LongName}} : TAttrs{});
      x.Text(level + 1, QStringLiteral("name"), e.Name);
      WriteEntries(x, level + 1, e.Children, project);
      x.Close(level, QStringLiteral("folder"));
    } else {
      TAttrs attrs{{QStringLiteral("src"), e.Src}};
      if (e.Mixed) attrs << TAttr{QStringLiteral("format"), QStringLiteral("mixed")};
      if (longName) attrs << TAttr{QStringLiteral("long-name"), e.LongName};
      x.Open(level, QStringLiteral("file"), attrs);
      x.Text(level + 1, QStringLiteral("name"), e.Name);
      x.Close(level, QStringLiteral("file"));
    }
  }
}

// Builds a comment text: Comment("Key 3", "Menu") gives "Key 3: Menu", and with a note and an
// empty cleaned name it gives "Key 3: (note)". The name is trimmed and made comment-safe, but the
// label and note are not.
QString Comment(const QString& label, const QString& name, const QString& note = {}) {
  QString text;
  if (!label.isEmpty()) text = label + QStringLiteral(": ");
  const QString safe = SafeCommentText(name.trimmed());
  text += safe;
  if (!note.isEmpty())
    text += (safe.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + note +
            QLatin1Char(')');
  return text;
}

// Holds the properties by reference and writes into their Lines. m_project selects the project
// form, which also starts the writer's levels at 1, so everything inside corvida is indented once
// more.
class TDescriptionWriter {
 public:
  TDescriptionWriter(TVcdProperties& p, bool project)
      : m_p(p), m_project(project), m_x(p.Lines, project ? 1 : 0, p.XmlComments) {}

  void Write() {
    // Lines is cleared first, so each call rewrites the whole text.
    m_p.Lines.clear();
    NumberSelections(m_p.MpegFiles);
    m_x.Raw(QStringLiteral("<?xml version=\"1.0\"?>"));
    // A project carries a do-not-edit comment in place of the DOCTYPE the builder's description
    // has.
    if (m_project)
      m_x.Raw(QStringLiteral("<!-- ") + DoNotEditText + QStringLiteral(" -->"));
    else
      m_x.Raw(QStringLiteral("<!DOCTYPE videocd PUBLIC \"") + PublicId + QStringLiteral("\" \"") +
              SystemId + QStringLiteral("\">"));
    QString madeWith =
        QStringLiteral("Made with ") + m_p.MadeWithText + QStringLiteral(" - ") + ProductText;
    // MadeWithText comes from the properties and may hold hyphens; they are collapsed so the
    // comment stays well-formed.
    while (madeWith.contains(QLatin1String("--")))
      madeWith.replace(QLatin1String("--"), QLatin1String("-"));
    m_x.Raw(QStringLiteral("<!-- ") + madeWith + QStringLiteral(" -->"));
    m_x.Raw(QStringLiteral("<!-- See ") + GuideAddress + QStringLiteral(" to have details -->"));
    if (m_project) {
      // The project options sit before the videocd element, inside corvida.
      m_x.Raw(QStringLiteral("<corvida format=\"") + ProjectFormat + QStringLiteral("\">"));
      ProjectOptions();
    }
    VideoCd();
    if (m_project) m_x.Raw(QStringLiteral("</corvida>"));
    // Escaping runs last over every line, header and comments included, so no earlier step has to
    // handle non-ASCII characters.
    for (QString& line : m_p.Lines) line = EscapeNonAscii(line);
  }

 private:
  // Zero without a file list, so every section loop is skipped; Item may only be called when Count
  // is above zero.
  int Count() const { return m_p.MpegFiles ? m_p.MpegFiles->Count() : 0; }
  TMpegFile* Item(int i) const { return m_p.MpegFiles->Item(i); }
  bool IsVcd11() const { return m_p.VideoCdType == VideoCdType::Vcd11; }
  bool IsSvcd() const { return m_p.VideoCdType == VideoCdType::Svcd10; }

  // An empty option element with name and value attributes, in that order.
  void Option(int level, const QString& name, const QString& value) {
    m_x.Empty(level, QStringLiteral("option"),
              {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
  }

  // Written only in a project. Some options appear only when they apply: the PBC ones when PBC is
  // on, the CDI ones on anything but an SVCD.
  void ProjectOptions() {
    Option(0, QStringLiteral("tv system"), TvSystemToText(m_p.TvSystem));
    Option(0, QStringLiteral("cd image type"), CdImageTypeProjectText(m_p.CdImageType));
    Option(0, QStringLiteral("cd image as 2336"), Bool(m_p.CdImageAs2336));
    // Only whether a stock sequence file is set is stored, not its path.
    Option(0, QStringLiteral("only segments"), Bool(!m_p.OnlySegmentsSequenceFile.isEmpty()));
    Option(0, QStringLiteral("gaps customized"), Bool(m_p.Gaps.CustomizeGaps));
    Option(0, QStringLiteral("isolevel2"), Bool(m_p.IsoLevel2));
    if (m_p.PbcEnabled) {
      Option(0, QStringLiteral("pbc default delay"), Int(m_p.PbcDefaultWait));
      Option(0, QStringLiteral("pbc use numeric keys"), Bool(m_p.PbcUseNumericKeys));
    }
    Option(0, QStringLiteral("always segment folder"), Bool(m_p.AlwaysSegmentFolder));
    if (!IsSvcd()) {
      Option(0, QStringLiteral("default cdi application"), Bool(m_p.DefaultCdiApplication));
      Option(0, QStringLiteral("default cdi config file"), Bool(m_p.DefaultCdiConfigFile));
    }
    Option(0, QStringLiteral("expert mode"), Bool(m_p.ExpertMode));
    Option(0, QStringLiteral("compliance checks"), Bool(m_p.ComplianceChecks));
    Option(0, QStringLiteral("xml file only"), Bool(m_p.XmlOnly));
    // A blank output name writes no option.
    const QString output = m_p.OutputBaseName.trimmed();
    if (!output.isEmpty()) Option(0, QStringLiteral("output filename without extension"), output);
  }

  // The sections follow a fixed order: disc options, info, pvd, filesystem, segment items,
  // sequence items, pbc.
  void VideoCd() {
    m_x.Open(0, QStringLiteral("videocd"),
             {{QStringLiteral("xmlns"), Namespace},
              {QStringLiteral("class"), VideoCdTypeXmlClass(m_p.VideoCdType)},
              {QStringLiteral("version"), VideoCdTypeXmlVersion(m_p.VideoCdType)}});
    DiscOptions();
    Info();
    Pvd();
    FileSystem();
    SegmentItems();
    SequenceItems();
    Pbc();
    m_x.Close(0, QStringLiteral("videocd"));
  }

  void DiscOptions() {
    // The two SVCD-only options come as a pair: both true or both absent.
    if (IsSvcd() && m_p.SvcdVcd30Mpegav) {
      Option(1, QStringLiteral("svcd vcd30 mpegav"), Bool(true));
      Option(1, QStringLiteral("svcd vcd30 entrysvd"), Bool(true));
    }
    if (IsSvcd() && m_p.UpdateScanOffsets)
      Option(1, QStringLiteral("update scan offsets"), Bool(true));
    Option(1, QStringLiteral("relaxed aps"), Bool(m_p.RelaxedAps));
    const bool customized = m_p.Gaps.CustomizeGaps;
    // The written values come from DescriptionGaps, whatever the customize switch says.
    const TEffectiveGaps gaps = m_p.DescriptionGaps();
    if (customized) {
      // In the builder's description with ImagerVariant 2, the leadout is a true/false pause flag,
      // true when the pregap is above zero. Otherwise, and always in a project, the pregap length
      // is written.
      if (!m_project && m_p.ImagerVariant == 2)
        Option(1, QStringLiteral("leadout pause"), Bool(gaps.LeadoutPregap > 0));
      else
        Option(1, QStringLiteral("leadout pregap"), Int(gaps.LeadoutPregap));
    }
    // The track pregap is also written for a CdImageType::Toast image when gaps are not
    // customized.
    if (customized || m_p.CdImageType == CdImageType::Toast)
      Option(1, QStringLiteral("track pregap"), Int(gaps.TrackPregap));
    if (customized) {
      Option(1, QStringLiteral("track front margin"), Int(gaps.TrackFrontMargin));
      Option(1, QStringLiteral("track rear margin"), Int(gaps.TrackRearMargin));
    }
  }

  void Info() {
    m_x.Open(1, QStringLiteral("info"));
    m_x.Text(2, QStringLiteral("album-id"), m_p.AlbumId);
    m_x.Text(2, QStringLiteral("volume-count"), Int(m_p.VolumeCount));
    m_x.Text(2, QStringLiteral("volume-number"), Int(m_p.VolumeNumber));
    if (m_p.NextVolumeUseSequence2) m_x.Empty(2, QStringLiteral("next-volume-use-sequence2"));
    if (m_p.NextVolumeUseLid2) m_x.Empty(2, QStringLiteral("next-volume-use-lid2"));
    // A VCD 1.1 gets no restriction element.
    if (!IsVcd11()) m_x.Text(2, QStringLiteral("restriction"), Int(m_p.RestrictionCategory));
    m_x.Close(1, QStringLiteral("info"));
  }

  void Pvd() {
    m_x.Open(1, QStringLiteral("pvd"));
    m_x.Text(2, QStringLiteral("volume-id"), m_p.EffectiveVolumeId());
    m_x.Text(2, QStringLiteral("system-id"), QStringLiteral("CD-RTOS CD-BRIDGE"));
    // An SVCD gets an empty application id.
    m_x.Text(2, QStringLiteral("application-id"), IsSvcd() ? QString() : m_p.ApplicationId);
    // preparer-id is always written empty.
    m_x.Empty(2, QStringLiteral("preparer-id"));
    m_x.Text(2, QStringLiteral("publisher-id"), m_p.PublisherId());
    m_x.Close(1, QStringLiteral("pvd"));
  }

  void FileSystem() {
    // The tree's current root: a reset tree has a new one.
    const TIsoTreeNode* root = m_p.IsoTree ? m_p.IsoTree->RootNode() : m_p.IsoRootNode;
    // No root, or a tree with nothing to write, leaves out the whole filesystem element.
    if (!root) return;
    const QList<TFsEntry> entries = CollectEntries(root, true, false, m_p.EmptySegmentFolder);
    if (entries.isEmpty()) return;
    m_x.Open(1, QStringLiteral("filesystem"));
    WriteEntries(m_x, 2, entries, m_project);
    m_x.Close(1, QStringLiteral("filesystem"));
  }

  // src and id always; pos, crc and size only in a project.
  TAttrs ItemAttrs(const QString& src, const QString& id, int pos, const QString& crc,
                   qint64 size) const {
    TAttrs attrs{{QStringLiteral("src"), src}, {QStringLiteral("id"), id}};
    if (m_project)
      attrs << TAttr{QStringLiteral("pos"), Int(pos)} << TAttr{QStringLiteral("crc"), crc}
            << TAttr{QStringLiteral("size"), Int(size)};
    return attrs;
  }

  // Segment items are the non-sequence items whose first entry point has a selection. An item
  // without one is left out, and the section is omitted when none is left. The id is that
  // selection's play-item id, trimmed.
  void SegmentItems() {
    QList<const TMpegFile*> segments;
    for (int i = 0; i < Count(); ++i)
      if (!Item(i)->IsSequence() && Item(i)->EntryPoints()->Selection(0)) segments << Item(i);
    if (segments.isEmpty()) return;
    m_x.Open(1, QStringLiteral("segment-items"));
    for (const TMpegFile* item : segments)
      m_x.Empty(
          2, QStringLiteral("segment-item"),
          ItemAttrs(item->FullPath(), item->EntryPoints()->Selection(0)->PlayItemId().trimmed(),
                    item->ItemNumber(), item->Crc(), item->RealFileSize()));
    m_x.Close(1, QStringLiteral("segment-items"));
  }

  void SequenceItems() {
    QList<const TMpegFile*> sequences;
    for (int i = 0; i < Count(); ++i)
      if (Item(i)->IsSequence() && Item(i)->EntryPoints()->Selection(0)) sequences << Item(i);
    // With no sequence item, a set stock sequence file becomes the only sequence item, numbered
    // one past the item count: with 5 items its ids are built from ItemNumberText(6).
    const bool stock = sequences.isEmpty() && !m_p.OnlySegmentsSequenceFile.isEmpty();
    if (sequences.isEmpty() && !stock) return;
    m_x.Open(1, QStringLiteral("sequence-items"));
    for (const TMpegFile* item : sequences) {
      const TEntryPointsList* entries = item->EntryPoints();
      // Entry point 0 is the item's start; its selection gives the item's id and its default
      // entry.
      const TPbcSelection* start = entries->Selection(0);
      m_x.Open(2, QStringLiteral("sequence-item"),
               ItemAttrs(item->FullPath(), start->PlayItemId().trimmed(), item->ItemNumber(),
                         item->Crc(), item->RealFileSize()));
      m_x.Empty(3, QStringLiteral("default-entry"),
                {{QStringLiteral("id"), start->DefaultEntryId().trimmed()}});
      // The other entry points become entry elements carrying their time in seconds; entries
      // without a selection are skipped.
      for (int e = 1; e < entries->Count(); ++e) {
        const TPbcSelection* s = entries->Selection(e);
        if (!s) continue;
        m_x.Text(3, QStringLiteral("entry"), TimeText::ToSecondsText(entries->TimeText(e)),
                 {{QStringLiteral("id"), s->PlayItemId().trimmed()}});
      }
      m_x.Close(2, QStringLiteral("sequence-item"));
    }
    if (stock) {
      const QString number = VcdIds::ItemNumberText(Count() + 1);
      // The stock file gets position 0 and a fixed CRC text, and its size is read from the file (0
      // when QFileInfo cannot find it).
      m_x.Open(
          2, QStringLiteral("sequence-item"),
          ItemAttrs(m_p.OnlySegmentsSequenceFile,
                    QStringLiteral("Sequence-") + number + QStringLiteral("-01"), 0,
                    QStringLiteral("00000000"), QFileInfo(m_p.OnlySegmentsSequenceFile).size()));
      m_x.Empty(
          3, QStringLiteral("default-entry"),
          {{QStringLiteral("id"), QStringLiteral("Chapter-") + number + QStringLiteral("-01")}});
      m_x.Close(2, QStringLiteral("sequence-item"));
    }
    m_x.Close(1, QStringLiteral("sequence-items"));
  }

  // No pbc element when PBC is off or the disc is a VCD 1.1. With no items, a project still
  // records an empty pbc element, while the builder's description has none.
  void Pbc() {
    if (!m_p.PbcEnabled || IsVcd11()) return;
    if (Count() == 0) {
      if (m_project) {
        m_x.Open(1, QStringLiteral("pbc"));
        m_x.Close(1, QStringLiteral("pbc"));
      }
      return;
    }
    m_x.Open(1, QStringLiteral("pbc"));
    // Selections are written in the same order NumberSelections gave their ids, followed by the
    // end list, which is always marked rejected.
    for (int i = 0; i < Count(); ++i) {
      const TEntryPointsList* entries = Item(i)->EntryPoints();
      for (int e = 0; e < entries->Count(); ++e)
        if (const TPbcSelection* s = entries->Selection(e)) Selection(*s);
    }
    m_x.Empty(2, QStringLiteral("endlist"),
              {{QStringLiteral("id"), QStringLiteral("Selection-end")},
               {QStringLiteral("rejected"), Bool(true)}});
    m_x.Close(1, QStringLiteral("pbc"));
  }

  // The id a link or key refers to: the itself marker stands for the selection's own id.
  static const TPbcSelection* Resolve(const TPbcSelection& s, const TPbcSelection* target) {
    return target == SelectionItself() ? &s : target;
  }

  // The default attribute carries isAuto and is written only in a project.
  void AddDefault(TAttrs& attrs, bool isAuto) const {
    if (m_project) attrs << TAttr{QStringLiteral("default"), Bool(isAuto)};
  }
  // In a project only, marks that the target was the itself marker, so it can be told apart from a
  // plain link to the selection's own id.
  void AddItself(TAttrs& attrs, const TPbcSelection* target) const {
    if (m_project && target == SelectionItself())
      attrs << TAttr{QStringLiteral("itself"), Bool(true)};
  }

  void Link(const TPbcSelection& s, const QString& element, const QString& label,
            const TPbcSelection* target, bool isAuto) {
    // No target and the disabled marker both write no element.
    if (!target || target == SelectionDisabled()) return;
    const TPbcSelection* resolved = Resolve(s, target);
    TAttrs attrs{{QStringLiteral("ref"), resolved->SelectionId()}};
    AddDefault(attrs, isAuto);
    AddItself(attrs, target);
    // The comment names the resolved target, e.g. "Key Next: Menu_2".
    m_x.Empty(3, element, attrs, Comment(label, resolved->DisplayName()));
  }

  void Selection(const TPbcSelection& s) {
    TAttrs attrs{{QStringLiteral("id"), s.SelectionId()}};
    if (m_project) attrs << TAttr{QStringLiteral("keys"), Bool(s.IsKeysEnabled())};
    m_x.Open(2, QStringLiteral("selection"), attrs, Comment({}, s.DisplayName()));

    // first stays 0 when keys are off or no key from FirstKey to LastKey is set; last ends as the
    // highest set key.
    int first = 0;
    int last = 0;
    if (s.IsKeysEnabled()) {
      for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k) {
        if (!s.Key(k)) continue;
        if (first == 0) first = k;
        last = k;
      }
    }
    // bsn holds the first key's number. With keys 2 and 5 set, bsn is 2 and the key table below
    // has four select elements, for keys 2 to 5.
    if (first >= 1) {
      TAttrs bsn;
      AddDefault(bsn, s.IsKeysAuto());
      m_x.Text(3, QStringLiteral("bsn"), Int(first), bsn);
    }
    Link(s, QStringLiteral("prev"), QStringLiteral("Key Prev"), s.Prev(), s.PrevIsAuto());
    Link(s, QStringLiteral("next"), QStringLiteral("Key Next"), s.Next(), s.NextIsAuto());
    Link(s, QStringLiteral("return"), QStringLiteral("Key Return"), s.Return(), s.ReturnIsAuto());
    Link(s, QStringLiteral("default"), QStringLiteral("Key Default"), s.Default(),
         s.DefaultIsAuto());
    // wait is written only with a loop count above zero, and the timeout link only when, in
    // addition, wait is not negative.
    if (s.LoopCount() > 0) {
      if (s.Wait() >= 0)
        Link(s, QStringLiteral("timeout"), QStringLiteral("On Timeout"), s.Timeout(),
             s.TimeoutIsAuto());
      TAttrs wait;
      AddDefault(wait, s.WaitIsAuto());
      m_x.Text(3, QStringLiteral("wait"), Int(s.Wait()), wait);
    }
    // jump-timing is "immediate" or "delayed", following LoopImmediate.
    m_x.Text(3, QStringLiteral("loop"), Int(s.LoopCount()),
             {{QStringLiteral("jump-timing"),
               s.LoopImmediate() ? QStringLiteral("immediate") : QStringLiteral("delayed")}});
    m_x.Empty(3, QStringLiteral("play-item"), {{QStringLiteral("ref"), s.PlayItemId().trimmed()}},
              QStringLiteral("Item to Play"));
    // A project leaves out the table of automatic keys: it is derived again from the item's
    // chapters when the project is read (the first key, in <bsn>, is all it needs), and it
    // grows with the square of the chapters.
    if (first >= 1 && !(m_project && s.IsKeysAuto())) {
      // A project's custom keys go without the comment naming each target: up to 99 keys for
      // each of 2,480 selections must stay far below the size a project file may have.
      const auto keyComment = [this](const QString& comment) {
        return m_project ? QString() : comment;
      };
      for (int k = first; k <= last; ++k) {
        const QString label = QStringLiteral("Key ") + Int(k);
        const TPbcSelection* target = s.Key(k);
        // A disabled key points at the end selection.
        if (target == SelectionDisabled()) {
          const TPbcSelection* end = SelectionEnd();
          m_x.Empty(3, QStringLiteral("select"),
                    {{QStringLiteral("ref"), QStringLiteral("Selection-end")}},
                    keyComment(Comment(label, end ? end->DisplayName() : QString())));
        } else if (target) {
          const TPbcSelection* resolved = Resolve(s, target);
          TAttrs keyAttrs{{QStringLiteral("ref"), resolved->SelectionId()}};
          AddItself(keyAttrs, target);
          m_x.Empty(3, QStringLiteral("select"), keyAttrs,
                    keyComment(Comment(label, resolved->DisplayName())));
        } else if (m_project) {
          // A project records a key without target as an empty ref, without a comment.
          m_x.Empty(3, QStringLiteral("select"), {{QStringLiteral("ref"), QString()}});
        } else {
          // The builder needs a target for every key between the first and the last: a key
          // without action replays the selection itself.
          m_x.Empty(3, QStringLiteral("select"), {{QStringLiteral("ref"), s.SelectionId()}},
                    Comment(label, s.DisplayName(), QStringLiteral("no action normally")));
        }
      }
    }
    m_x.Close(2, QStringLiteral("selection"));
  }

  TVcdProperties& m_p;
  bool m_project;
  TXmlLines m_x;
};

}  // namespace

// Builder form: DOCTYPE, no project options or extra attributes, and keys without action pointing
// at their own selection.
void WriteDescription(TVcdProperties& properties) { TDescriptionWriter(properties, false).Write(); }

// Project form: everything inside corvida, with the project options and the project-only
// attributes.
void WriteProject(TVcdProperties& properties) { TDescriptionWriter(properties, true).Write(); }
