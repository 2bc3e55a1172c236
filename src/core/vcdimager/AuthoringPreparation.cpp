/*
 * Checks a VideoCD or SVCD authoring request before any tool runs, and makes ready the files it
 * will write. Prepare is the entry point: it sets the run flags from the input, derives the file
 * links, then runs CheckDisc, PrepareOutputs and CheckDiskSpace in that order, and the first
 * refusal shows a message and returns null. The steps share state on the object: CheckDisc sets
 * DiscSize and Extension, PrepareOutputs uses Extension to settle OutputName, and CheckDiskSpace
 * reads DiscSize and the free-space fields that RefreshFreeSpace fills. Checked holds the output
 * name whose overwrite was last confirmed; it is registered for the whole life of the object.
 */
#include "vcdimager/AuthoringPreparation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/LogLines.h"
#include "iso/CdiFiles.h"
#include "iso/IsoBuildChecks.h"
#include "iso/IsoTree.h"
#include "platform/DiscoveryResults.h"
#include "platform/FreeSpace.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

// Wraps a count-limit sentence in line breaks, two leading blanks and trailing dots, the layout of
// the three count refusals in CheckDisc.
QString CountLimitText(const QString& sentence) {
  return CR + Blanks(2) + sentence + QStringLiteral("...") + Blanks(8) + CR;
}

// Only the last suffix is replaced, since completeBaseName drops just that one: "/a/b.tar.gz" with
// "bin" gives "/a/b.tar.bin". An empty name stays empty instead of becoming "./.bin".
QString WithExtension(const QString& name, const QString& extension) {
  if (name.isEmpty()) return name;
  const QFileInfo info(name);
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

// Path and name without the last suffix. This is the stem every output file name is built from,
// e.g. "/out/disc.cue" gives "/out/disc".
QString BaseOf(const QString& name) {
  const QFileInfo info(name);
  return info.path() + QLatin1Char('/') + info.completeBaseName();
}

}  // namespace

// A control character here is any code below 0x20 or DEL (0x7F), so a tab counts as well.
bool HasControlCharacter(const QString& name) {
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

// The name shown with its control characters spelt out ("\n").
QString ControlCharacterText(const QString& name) {
  // Line break, return and tab get their usual escapes; any other control character is written as
  // \x with two lower-case hex digits, e.g. 0x1B gives "\x1b".
  QString shown;
  for (const QChar c : name) {
    if (c == QLatin1Char('\n'))
      shown += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r'))
      shown += QStringLiteral("\\r");
    else if (c == QLatin1Char('\t'))
      shown += QStringLiteral("\\t");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown += c;
  }
  return Blanks(3) +
         Tr(QStringLiteral("This name holds a line break or another control character, which "
                           "the VideoCD tools cannot handle: please rename it")) +
         QLatin1Char(':') + Blanks(3) + CR + CR + Blanks(2) + shown + CR;
}

// An empty message shows nothing, so a refusal string from a check can be passed on as it comes.
void ShowAuthoringError(const QString& message) {
  if (!message.isEmpty()) UserInterface().ShowMessage(TMsgKind::Error, CR + message);
}

// Checked is registered here and unregistered in the destructor, so the confirmed name can be
// reached only while this object lives. FreeBytes is a replaceable function object that reports
// the free bytes for a path, or nothing when they cannot be read.
TAuthoringPreparation::TAuthoringPreparation() {
  RegisterConfirmedOutputName(&Checked);
  FreeBytes = [](const QString& path) { return FreeSpace::FreeBytes(path); };
}

TAuthoringPreparation::~TAuthoringPreparation() { UnregisterConfirmedOutputName(&Checked); }

// Uses the gaps that are effective for the disc type and imager. When there are pictures or audio
// segments but no video sequence, the stock video's file size is added, because CheckDisc uses
// that file as the only sequence. A missing stock file has size 0.
TDiscSize TAuthoringPreparation::Estimate(const TMpegFiles& files, const TAuthoringInput& input) {
  TDiscSizeInput size;
  size.Gaps = EffectiveGaps(input.Gaps, input.VideoCdType, input.ImagerVariant);
  size.VideoCdType = input.VideoCdType;
  size.IsoSectors = input.UserIsoSectors;
  size.ImageAs2336 = input.CdImageAs2336;
  if (files.NbSequences() == 0 && files.NbSegments() > 0) {
    const QString stock = StockVideoPath(input.TvSystem, input.VideoCdType);
    if (!stock.isEmpty()) size.StockVideoBytes = QFileInfo(stock).size();
  }
  return files.EstimateDiscSize(size);
}

// An empty output name counts as a known 0. An unreadable reading leaves FreeSpaceKnown false and
// both sizes at 0, and negative values are clamped to 0. For example, 3,221,225,472 bytes gives
// 3,145,728 KB and 3072 MB, both rounded down.
void TAuthoringPreparation::RefreshFreeSpace() {
  const std::optional<qint64> free =
      OutputName.isEmpty() ? std::optional<qint64>(0) : FreeBytes(OutputName);
  FreeSpaceKnown = free.has_value();
  const qint64 bytes = qMax<qint64>(0, free.value_or(0));
  FreeSpaceKB = bytes / 1024;
  FreeSpaceMB = OutputName.isEmpty() ? 0 : FreeSpaceKB / 1024;
}

std::unique_ptr<TVcdProperties> TAuthoringPreparation::Prepare(TMpegFiles& files,
                                                               const TAuthoringInput& input) {
  // Outside expert mode images and XML are always deleted; the user's settings count only in
  // expert mode.
  DeleteImages = !input.ExpertMode || input.DeleteImagesSetting;
  DeleteXml = !input.ExpertMode || input.DeleteXmlSetting;
  Simulate = input.SimulateEnabled && input.SimulateTicked;
  Burn = input.BurnEnabled && input.BurnTicked;
  // One copy unless burning, clamped to 1..9: a request of 12 gives 9, and 0 gives 1.
  Copies = qBound(1, Burn ? input.Copies : 1, 9);
  files.DeriveLinks();

  // On any refusal the properties are destroyed with the unique_ptr and null is returned, so a
  // caller never gets a partly checked object.
  auto p = std::make_unique<TVcdProperties>();
  if (!CheckDisc(files, input, *p)) return nullptr;
  if (!PrepareOutputs(input, *p)) return nullptr;
  if (!CheckDiskSpace(input)) return nullptr;
  return p;
}

TDiscOptions TAuthoringPreparation::DiscOptionsOf(const TAuthoringInput& in) {
  return in.Options();
}

void TAuthoringPreparation::FillOptions(const TAuthoringInput& in, TVcdProperties& p) {
  p.SetOptions(DiscOptionsOf(in));
  p.MadeWithText = in.MadeWithText;
  p.ImagerVariant = in.ImagerVariant;
  p.XmlComments = in.XmlComments;
  p.LogVerbose = in.LogVerbose;
}

// Runs the cheapest disc-wide checks first, then fills p, then checks what depends on p and on
// each file. Every refusal shows its message and returns false, which may leave p partly filled.
bool TAuthoringPreparation::CheckDisc(TMpegFiles& files, const TAuthoringInput& in,
                                      TVcdProperties& p) {
  const TEffectiveGaps gaps = EffectiveGaps(in.Gaps, in.VideoCdType, in.ImagerVariant);
  DiscSize = Estimate(files, in);
  // A sector count that overflowed is refused the same way as one above the largest disc.
  if (DiscSize.Overflow || DiscSize.Sectors > Vcd::MaxDiscSectors) {
    ShowAuthoringError(
        Tr(QStringLiteral(
            "The VideoCD you want to create is too big to fit on a CD-R, even a 99min one")) +
        QLatin1Char('.') + Blanks(5) + CR + CR +
        Tr(QStringLiteral("Note that you can not use a writable DVD disc to create a VideoCD, it "
                          "will not work")) +
        QStringLiteral("...") + Blanks(5) + CR);
    return false;
  }
  bool overflow = false;
  // Segments are counted on the CD with the front and rear track margins of the effective gaps, so
  // the result depends on the disc type and the imager variant.
  const int segmentSectors =
      files.SegmentSectorsOnCd(gaps.TrackFrontMargin, gaps.TrackRearMargin, &overflow);
  if (overflow || segmentSectors > Vcd::MaxSegmentSectors) {
    ShowAuthoringError(
        Tr(QStringLiteral(
            "The total size of the MPEG picture/audio files is too big to fit on the VideoCD")) +
        QLatin1Char('.') + Blanks(5) + CR + QLatin1Char('(') +
        FormatS(Tr(QStringLiteral("%s sectors")), QString::number(segmentSectors)) +
        QLatin1Char('>') + FormatS(Tr(QStringLiteral("%s sectors")), QStringLiteral("297000")) +
        QStringLiteral(").") + Blanks(5) + CR);
    return false;
  }
  // A disc longer than MinutesRequiring2336 needs the 2336-byte image option. The message names
  // that option and its settings group through the captions the input supplies.
  if (DiscSize.Minutes > Vcd::MinutesRequiring2336 && !in.CdImageAs2336) {
    ShowAuthoringError(
        FormatS(Tr(QStringLiteral("You must select the option %s in the settings page %s when you "
                                  "want to burn on a 99 min CD-R(W)")),
                {QLatin1Char('"') + Tr(in.Option2336Caption) + QLatin1Char('"'),
                 QLatin1Char('"') + Tr(in.ImageTypeGroupCaption) + QLatin1Char('"')}) +
        QLatin1Char('.'));
    return false;
  }

  // Must come before the checks below, which read VolumeCount, AlbumId, PbcEnabled and the CDI and
  // folder options from p.
  FillOptions(in, p);

  // An album name made only of spaces counts as empty.
  if (p.VolumeCount > 1 && p.AlbumId.trimmed().isEmpty()) {
    ShowAuthoringError(
        Tr(QStringLiteral(
            "The volume name must not be empty when there are more than one volumes")) +
        QLatin1Char('.') + Blanks(3) + CR + CR + Blanks(3) +
        FormatS(Tr(QStringLiteral("You entered a total of %s volumes for the album")),
                QString::number(p.VolumeCount)) +
        QLatin1Char('.') + CR);
    return false;
  }
  p.Simulate = Simulate;

  // Without its files the image builder would write an empty CDI folder and report success.
  if (p.DefaultCdiApplication && p.VideoCdType != VideoCdType::Svcd10) {
    if (const QString refusal = CdiFiles::MissingFilesRefusal(); !refusal.isEmpty()) {
      ShowAuthoringError(refusal);
      return false;
    }
  }

  const bool hasSegments = files.NbSegments() > 0;
  // VCD 1.1 takes no segments at all; every other type needs playback control switched on to play
  // them.
  if (hasSegments && in.VideoCdType == VideoCdType::Vcd11) {
    ShowAuthoringError(
        Blanks(3) +
        Tr(QStringLiteral(
            "VCD1.1 does not allow the use of MPEG Pictures or audio only MPEG files")) +
        QLatin1Char('.') + Blanks(3) + CR + CR + Blanks(3) +
        Tr(QStringLiteral("Remove them or choose VCD2.0")) + QStringLiteral("...") + Blanks(8));
    return false;
  }
  if (hasSegments && !p.PbcEnabled) {
    ShowAuthoringError(
        Blanks(3) +
        Tr(QStringLiteral("You need to activate Interactivity (Playback Control) in order to play "
                          "the pictures or audio only MPEG files")) +
        QStringLiteral("...") + Blanks(8) + CR);
    return false;
  }
  // An empty segment folder is asked for only when the always-folder option is set and there is no
  // segment to fill it.
  p.EmptySegmentFolder = p.AlwaysSegmentFolder && !hasSegments;
  // A line break in a file name breaks the description and the cue sheet the tools read.
  for (int i = 0; i < files.Count(); ++i) {
    // The full path is checked, so a control character in a folder name is refused as well.
    if (HasControlCharacter(files.Item(i)->FullPath())) {
      ShowAuthoringError(ControlCharacterText(files.Item(i)->FullPath()));
      return false;
    }
  }
  // With no video sequence, the stock video stands in as the only sequence, but only when it
  // exists and its path holds no comma. Otherwise the message depends on whether the list is empty
  // or holds only segments.
  if (files.NbSequences() == 0) {
    if (hasSegments) {
      const QString stock = StockVideoPath(in.TvSystem, in.VideoCdType);
      if (!stock.isEmpty() && QFileInfo::exists(stock) && !stock.contains(QLatin1Char(',')))
        p.OnlySegmentsSequenceFile = stock;
    }
    if (p.OnlySegmentsSequenceFile.isEmpty()) {
      if (files.Count() == 0) {
        ShowAuthoringError(Blanks(3) + Tr(QStringLiteral("Please, add at least one MPEG file")) +
                           QStringLiteral("...") + Blanks(4));
      } else {
        ShowAuthoringError(
            Blanks(3) + Tr(QStringLiteral("Please, add at least one non MPEG picture/audio file")) +
            QStringLiteral("...") + Blanks(4) + CR + Blanks(2) +
            Tr(QStringLiteral("(i.e. one MPEG video file)")) + QStringLiteral("...") + Blanks(4));
      }
      return false;
    }
  }
  // Entry points are summed over the sequences only; segments add none.
  int entryPoints = 0;
  for (int i = 0; i < files.Count(); ++i) {
    const TMpegFile* item = files.Item(i);
    if (item->IsSequence()) entryPoints += item->EntryPoints()->Count();
  }
  if (entryPoints > Vcd::MaxEntryPointsAllSequences) {
    UserInterface().ShowMessage(
        TMsgKind::Error,
        CountLimitText(FormatS(Tr(QStringLiteral("No more than a total of %s entrypoints can be "
                                                 "referenced in a (S)VCD")),
                               QStringLiteral("500"))));
    return false;
  }
  if (files.NbSequences() > Vcd::MaxSequences) {
    UserInterface().ShowMessage(
        TMsgKind::Error,
        CountLimitText(FormatS(Tr(QStringLiteral("A (S)VCD can not have more than %s MPEG videos")),
                               QStringLiteral("98"))));
    return false;
  }
  if (files.NbSegments() > Vcd::MaxSegments) {
    UserInterface().ShowMessage(
        TMsgKind::Error,
        CountLimitText(FormatS(
            Tr(QStringLiteral("A (S)VCD can not have more than %s MPEG picture/audio files")),
            QStringLiteral("1980"))));
    return false;
  }
  // Names, sources and mixed-mode sizes of the ISO 9660 part: refused here, naming the file,
  // instead of by the builder's bare error.
  if (in.IsoTree) {
    // The tree refusal rules differ by imager series, so TreeRefusal is told whether the current
    // series is V20.
    const QString refusal = IsoBuildChecks::TreeRefusal(
        in.IsoTree->RootNode(), CurrentImagerSeries() == TImagerSeries::V20);
    if (!refusal.isEmpty()) {
      ShowAuthoringError(refusal);
      return false;
    }
  }
  // The builder's own limit is lower than the format's: refused here, not by a failed build.
  if (!MpegChecks::CheckBuilderLimits(
          files.NbSegments(), in.IsoTree ? in.IsoTree->RootNode() : nullptr, CurrentImagerSeries(),
          in.VideoCdType, Discovery().ImagerVersionText))
    return false;
  // p keeps a pointer to the caller's files, not a copy, so the files must outlive p.
  p.MpegFiles = &files;
  // PrepareOutputs depends on this extension, so CheckDisc must succeed before it runs.
  Extension = MainOutputExtension(p.XmlOnly, p.CdImageType);
  return true;
}

// Draws a base name such as folder + "TmpK3Q07" (letter, digit, letter, digit, digit). The folder
// is joined as given, so it must end with a separator. A name is taken only when none of the eight
// output files it could produce exists. After 50 taken draws the result is empty and the caller
// keeps its previous name.
QString TAuthoringPreparation::DrawTemporaryName(const QString& folder) const {
  static const char* const kSuffixes[] = {".bin",    ".xml",           ".cue",    ".toc",
                                          "_01.img", "_01_pregap.img", "_02.img", "_02_pregap.img"};
  QRandomGenerator* random = QRandomGenerator::global();
  auto letter = [&] { return QChar(u'A' + random->bounded(26)); };
  auto digit = [&] { return QChar(u'0' + random->bounded(10)); };
  for (int attempt = 0; attempt < 50; ++attempt) {
    const QString name =
        folder + QStringLiteral("Tmp") + letter() + digit() + letter() + digit() + digit();
    bool free = true;
    for (const char* suffix : kSuffixes) {
      if (QFileInfo::exists(name + QLatin1String(suffix))) {
        free = false;
        break;
      }
    }
    if (free) return name;
  }
  return {};
}

// Trims, removes one enclosing pair of double quotes, then trims again: the quoted text with
// spaces inside gives just the name. A lone quote character is left as it is.
QString TAuthoringPreparation::Unquoted(const QString& name) {
  QString n = name.trimmed();
  if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
    n = n.mid(1, n.size() - 2).trimmed();
  return n;
}

// Returns the cleaned absolute path, or an empty string after showing why the name was refused.
QString TAuthoringPreparation::CheckOutputName(const QString& name, const QString& extension,
                                               bool askOverwrite) {
  const QString upper = extension.toUpper();
  auto invalid = [&](const QString& shown) {
    UserInterface().ShowMessage(
        TMsgKind::Error, CR + FormatS(Tr(QStringLiteral("Invalid %s filename")), upper) +
                             QLatin1Char(':') + Blanks(4) + CR + CR + Blanks(2) + shown + CR);
    return QString();
  };
  QString n = Unquoted(name);
  if (n.isEmpty()) return invalid(n);
  if (HasControlCharacter(n)) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + ControlCharacterText(n));
    return {};
  }
  // A relative name is resolved against the current directory, and "." and ".." parts are removed.
  QString full = QDir::cleanPath(QFileInfo(n).absoluteFilePath());
  const QFileInfo info(full);
  // Refuses a name that ends in a separator (it has no file name) and one that begins with a dot.
  if (info.fileName().isEmpty() || info.fileName().startsWith(QLatin1Char('.')))
    return invalid(full);
  const QFileInfo folder(info.absolutePath());
  // A folder that does not exist passes here; only an existing folder that is read-only is
  // refused.
  if (folder.isDir() && !folder.isWritable()) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + Tr(QStringLiteral("Read only folder")) +
                                                     QLatin1Char(':') + Blanks(4) + CR + CR +
                                                     Blanks(2) + full + CR);
    return {};
  }
  // A confirmation holds only for the name that was confirmed; any other name, compared in the
  // form ComparablePath gives, must be confirmed again.
  if (ComparablePath(full) != ComparablePath(Checked.Name)) Checked.Confirmed = false;
  // Asks only when overwrite checking is wanted, the file exists, the name is not yet confirmed
  // and a callback is set. The name the callback returns is used as it is and marked confirmed, so
  // the next check of that name does not ask again. An empty answer cancels.
  if (askOverwrite && info.exists() && !Checked.Confirmed && ConfirmOverwrite) {
    const QString chosen = ConfirmOverwrite(full, extension);
    if (chosen.isEmpty()) return {};
    full = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    Checked.Name = full;
    Checked.Confirmed = true;
    return full;
  }
  // Recorded without asking, and the Confirmed flag is left as it was.
  Checked.Name = full;
  return full;
}

// The reason is added in parentheses only when it is not empty.
void TAuthoringPreparation::ShowUnableToCreate(const QString& path, const QString& reason) {
  UserInterface().ShowMessage(
      TMsgKind::Error,
      Tr(QStringLiteral("Unable to create")) + QLatin1Char(':') + CR + CR + Blanks(2) + path + CR +
          CR + Tr(QStringLiteral("Please check the filename")) + QStringLiteral("...") + Blanks(3) +
          (reason.isEmpty() ? QString() : CR + CR + QLatin1Char('(') + reason + QLatin1Char(')')));
}

bool TAuthoringPreparation::PrepareOutputFile(const QString& path) {
  const QFileInfo info(path);
  // An existing file is replaced only once its successor is complete; it is not touched here.
  if ((info.exists() && !info.isSymLink() && (!info.isFile() || !info.isWritable()))) {
    UserInterface().ShowMessage(
        TMsgKind::Error, Tr(QStringLiteral("Unable to overwrite")) + QLatin1Char(':') + CR + CR +
                             Blanks(2) + path + CR + CR +
                             Tr(QStringLiteral("Please be sure that this file is not ReadOnly")) +
                             QStringLiteral("...") + Blanks(3));
    return false;
  }
  // A file can be made in the folder: a name of its own, removed at once.
  QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.corvida-probe-XXXXXX"));
  if (!probe.open()) {
    ShowUnableToCreate(path, probe.errorString());
    return false;
  }
  return true;
}

bool TAuthoringPreparation::PrepareOutputs(const TAuthoringInput& in, TVcdProperties& p) {
  // Outside expert mode a drawn temporary name replaces the stored one. If every draw fails, the
  // previous OutputName stays.
  if (in.UseTemporaryName && !in.ExpertMode) {
    const QString drawn = DrawTemporaryName(in.TempFolder);
    if (!drawn.isEmpty()) OutputName = drawn;
  }
  // The stored name loses its quotes and gets the extension CheckDisc chose, e.g. "/v/disc.bin"
  // becomes "/v/disc." followed by that extension.
  if (!OutputName.isEmpty()) OutputName = WithExtension(Unquoted(OutputName), Extension);
  // With neither burning nor simulating available, the confirmation is reset and BrowseOutput
  // picks the name. With no callback, or an empty choice, preparation stops.
  if (in.UseTemporaryName && !in.ExpertMode && !in.BurnEnabled && !in.SimulateEnabled) {
    // No writer: the image is the result, so the user chooses where it goes.
    OutputName.clear();
    Checked.Confirmed = false;
    if (BrowseOutput) OutputName = BrowseOutput(OutputName, Extension);
    if (OutputName.isEmpty()) return false;
  }
  const QString checked = CheckOutputName(OutputName, Extension);
  if (checked.isEmpty()) return false;
  OutputName = checked;
  const QString base = BaseOf(OutputName);
  QStringList outputs;
  // The XML description is always among the outputs. When it is the main output itself, OutputName
  // covers it.
  if (Extension != QLatin1String("xml")) outputs << base + QStringLiteral(".xml");
  if (!p.XmlOnly) {
    // A TOC or Toast image writes the table plus the data files it names; every other image type
    // writes a bin and cue pair.
    if (p.CdImageType == CdImageType::Toc || p.CdImageType == CdImageType::Toast) {
      // The table of contents being replaced and the data files it names: other files that
      // merely look alike (another disc's, the user's) are not touched.
      outputs << TCommandVcdXBuild::TocDataFiles(base) << base + QStringLiteral(".toc");
    } else {
      outputs << base + QStringLiteral(".bin") << base + QStringLiteral(".cue");
    }
  } else {
    outputs << OutputName;
  }
  // Each output is probed in turn, and the first one that cannot be written stops preparation.
  for (const QString& f : outputs) {
    if (!PrepareOutputFile(f)) return false;
  }
  p.OutputBaseName = base;
  p.XmlFileName = base + QStringLiteral(".xml");
  // Reads the free space again, now for the final output name.
  RefreshFreeSpace();
  return true;
}

// Refuses only when free space is known to be too small. The limit is 50 KB for XML only;
// otherwise it is the disc size in MB plus 1, so a 700 MB disc needs at least 701 MB free, counted
// in whole MB rounded down.
bool TAuthoringPreparation::CheckDiskSpace(const TAuthoringInput& in) {
  RefreshFreeSpace();
  // A Linux mount point, spelt as the system spells it (not an upper-cased drive letter).
  const QString drive = FreeSpace::MountPoint(OutputName);
  // When the free space cannot be read, a warning is logged if Log is set, naming the mount point
  // or, when none is found, the output folder, and the run goes on.
  if (!FreeSpaceKnown) {
    // vcdxbuild fails cleanly on a disk that is really full; an unreadable reading is no
    // reason to refuse the run.
    if (Log)
      Log(MakeLogTag({}, LogLevel::Warning,
                     FormatS(Tr(QStringLiteral(
                                 "The free disk space on %s could not be read: it is not checked")),
                             drive.isEmpty() ? QFileInfo(OutputName).absolutePath() : drive)));
    return true;
  }
  QString message;
  if (in.XmlOnly) {
    if (FreeSpaceKB < 50) {
      message = FormatS(Tr(QStringLiteral("Not enough Disk Space on %s")), drive) + Blanks(4) + CR +
                CR + Tr(QStringLiteral("Available Hard Disk Space")) + QStringLiteral(": ") +
                QString::number(FreeSpaceKB) + QLatin1Char(' ') + Tr(QStringLiteral("KB")) +
                Blanks(4);
    }
  } else if (FreeSpaceMB < DiscSize.MegaBytes + 1) {
    // The image counts as temporary files when it is deleted after a simulated or real burn, and
    // as CD image files otherwise.
    message = FormatS(Tr(QStringLiteral("Not enough Disk Space on %s")), drive) + Blanks(4) + CR +
              CR +
              ((DeleteImages && (Simulate || Burn)) ? Tr(QStringLiteral("Temporary files"))
                                                    : Tr(QStringLiteral("CD image files"))) +
              QStringLiteral(": ") + QString::number(DiscSize.MegaBytes) + QLatin1Char(' ') +
              Tr(QStringLiteral("MB")) + CR + Tr(QStringLiteral("Available Hard Disk Space")) +
              QStringLiteral(": ") + QString::number(FreeSpaceMB) + QLatin1Char(' ') +
              Tr(QStringLiteral("MB")) + CR;
  }
  if (message.isEmpty()) return true;
  // The temporary-folder advice is added only outside expert mode.
  if (!in.ExpertMode)
    message += CR + CR +
               Tr(QStringLiteral(
                   "Change the folder used for the temporary files (in the settings pages)"));
  ShowAuthoringError(message);
  return false;
}
