/*
 * Decides whether an MPEG file may join a (S)VCD project and tells the user why not. CheckFileName
 * screens the path before analysis, CheckAddCount and CheckEntryPointCount keep the format's count
 * limits, and CheckBuilderLimits adds the builder's limits, including the sectors its ISO 9660
 * folders would take. After analysis, AcceptAnalysedMpeg gathers the numbered Findings and gives
 * each a reaction from the ReactionOf table for the compliance mode. It then shows them in order,
 * offering once to switch an empty project's TV system. The imager series, kept in one
 * function-local static, changes how names and segment counts are judged.
 */
#include "vcdimager/UsefulMpeg.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "base/FileNameText.h"
#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "iso/IsoTreeNode.h"
#include "settings/Settings.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

// The function-local static holds the series for the whole program; it is V20 until
// SetCurrentImagerSeries changes it.
TImagerSeries& SeriesValue() {
  static TImagerSeries series = TImagerSeries::V20;
  return series;
}

// The builder flavour for which CheckFileName skips the 0.7-series character check.
constexpr int kAlternativeBuilderFlavour = 2;
constexpr int kMinimumPlayingMs = 4000;
constexpr qint64 kHighSvcdBitRate = 2400000;

// The usual frame of a check's text: three blanks, the sentence, three blanks, two breaks.
QString Framed(const QString& sentence, int trailingBlanks = 3) {
  // Framed("X") gives three blanks, X, three blanks and two CRs; the MPEG type clash finding asks
  // for six trailing blanks.
  return Blanks(3) + sentence + Blanks(trailingBlanks) + CR + CR;
}

// The translated sentence's %s receives the value, and the text has a CR at each end.
QString LimitText(const QString& sentence, const QString& value) {
  return CR + Blanks(2) + FormatS(Tr(sentence), value) + QStringLiteral("...") + Blanks(8) + CR;
}

bool IsNtscLike(FrameRateClass c) {
  return c == FrameRateClass::Ntsc || c == FrameRateClass::NtscFilm;
}

// True when any video or audio stream slot is filled; an analysed file with none raises finding 1.
bool HasAnyStream(const TMpegFile& item) {
  for (int n = 0; n < TMpegFile::VideoStreamCount; ++n)
    if (item.VideoStream(n)) return true;
  for (int n = 0; n < TMpegFile::AudioStreamCount; ++n)
    if (item.AudioStream(n)) return true;
  return false;
}

QString TypeName(VideoCdType type) {
  switch (type) {
    case VideoCdType::Vcd11: return QStringLiteral("VCD 1.1");
    case VideoCdType::Vcd20: return QStringLiteral("VCD 2.0");
    case VideoCdType::Svcd10: return QStringLiteral("SVCD 1.0");
  }
  return {};
}

// The size and class of the item's picture.
struct TPicture {
  QString Mpeg, Width, Height;
  FrameRateClass Class;
  // Compares the width and height texts given by the analysis, not numbers.
  bool Is(const char* w, const char* h) const {
    return Width == QLatin1String(w) && Height == QLatin1String(h);
  }
  bool Pal() const { return Class == FrameRateClass::Pal; }
  bool Ntsc() const { return Class == FrameRateClass::Ntsc; }
  bool NtscOrFilm() const { return IsNtscLike(Class); }
};

TPicture PictureOf(const TMpegFile& item) {
  return {item.MpegTypeText(), item.VideoWidth(), item.VideoHeight(), item.VideoFrameRateClass()};
}

// Only layer 2 at 44100 Hz passes, and the allowed bit rates depend on the lowercased mode.
// 192kbps passes for both the stereo kinds and single channel, 224kbps only for the stereo kinds,
// and any other mode fails.
bool AudioCompliant(const TMpegFile& item) {
  if (item.AudioLayer() != QLatin1String("2") || item.AudioFrequency() != QLatin1String("44100 Hz"))
    return false;
  const QString mode = item.AudioMode().toLower();
  const QString rate = item.AudioBitrate().toLower();
  const auto rateIn = [&](std::initializer_list<const char*> rates) {
    for (const char* r : rates)
      if (rate == QLatin1String(r)) return true;
    return false;
  };
  if (mode == QLatin1String("stereo") || mode == QLatin1String("joint stereo") ||
      mode == QLatin1String("dual channel"))
    return rateIn({"128kbps", "192kbps", "224kbps", "384kbps"});
  if (mode == QLatin1String("single channel")) return rateIn({"64kbps", "96kbps", "192kbps"});
  return false;
}

// A titled block of indented lines; an empty list gives the title alone.
QString Section(const QString& title, const QStringList& entries) {
  QString text = CR + Blanks(6) + Tr(title) + Blanks(3) + CR + CR;
  for (const QString& entry : entries) text += Blanks(9) + entry + Blanks(3) + CR;
  return text;
}

QStringList AudioEntries() {
  return {
      Tr(QStringLiteral("MPEG Layer 2 - 44100 Hz - 128, 192, 224, 384 kbps - Joint stereo, stereo, "
                        "dual channel")),
      Tr(QStringLiteral("MPEG Layer 2 - 44100 Hz - 64, 96 or 192 kbps - Single Channel (Mono)"))};
}

// One line describing the user's file, to set beside the allowed formats in the format table text.
QString ItemDescription(const TMpegFile& item) {
  if (item.IsAudioOnly()) {
    return Tr(QStringLiteral("MPEG Audio only")) + QStringLiteral(" - MPEG Layer") +
           item.AudioLayer() + QStringLiteral(" - ") + item.AudioFrequency() +
           QStringLiteral(" - ") + item.AudioBitrate() + QStringLiteral(" - ") + item.AudioMode();
  }
  const QString kind = item.IsStill() ? Tr(QStringLiteral("MPEG Still (Picture)"))
                                      : Tr(QStringLiteral("MPEG Video"));
  return kind + QStringLiteral(" - ") + item.MpegTypeText() + QStringLiteral(" - ") +
         item.VideoWidth() + QStringLiteral(" x ") + item.VideoHeight() + QStringLiteral(" - ") +
         FrameRateClassToText(item.VideoFrameRateClass());
}

QString KvcdText() {
  return Blanks(3) +
         Tr(QStringLiteral("This MPEG file is not compliant with the VideoCD official "
                           "specifications, but it seems to be ok with the KVCD MPEG "
                           "specifications (higher resolution VideoCD)")) +
         QStringLiteral("...") + CR + CR + CR;
}

QString TvSystemNotes() {
  return Blanks(3) + QLatin1Char('(') +
         Tr(QStringLiteral("PAL is a format for use primarily in Europe and Asia")) +
         QLatin1Char(')') + Blanks(6) + CR + Blanks(3) + QLatin1Char('(') +
         Tr(QStringLiteral("NTSC is a format for use primarily in North America")) +
         QLatin1Char(')') + Blanks(6) + CR;
}

// PAL against an NTSC project, or NTSC or NTSC Film against a PAL project; an unknown class never
// disagrees.
bool SystemsDisagree(FrameRateClass itemClass, TvSystem project) {
  return (itemClass == FrameRateClass::Pal && project == TvSystem::Ntsc) ||
         (IsNtscLike(itemClass) && project == TvSystem::Pal);
}

// The closing question of a dialog; None and Refuse have none, since React never asks for them.
QString Question(MpegChecks::TReaction reaction) {
  using MpegChecks::TReaction;
  switch (reaction) {
    case TReaction::AskNonCompliant:
      return Tr(QStringLiteral("Do you want to add this non-compliant file anyway ?"));
    case TReaction::Ask:
    case TReaction::AskHighBitRate:
      return Tr(QStringLiteral("Do you want to add this file anyway ?"));
    case TReaction::None:
    case TReaction::Refuse: break;
  }
  return {};
}

}  // namespace

TImagerSeries CurrentImagerSeries() { return SeriesValue(); }
void SetCurrentImagerSeries(TImagerSeries series) { SeriesValue() = series; }

namespace MpegChecks {

// --- File names -------------------------------------------------------------------------------

QString ForbiddenCharacters(const QString& path) {
  // Collects each code point above 127 once, in order of first appearance; an all-ASCII path gives
  // an empty string, which means no refusal.
  QList<char32_t> seen;
  QString result;
  for (const char32_t c : path.toUcs4()) {
    if (c <= 127 || seen.contains(c)) continue;
    seen.append(c);
    result += QString::fromUcs4(&c, 1);
  }
  return result;
}

QString ForbiddenCharactersText(const QString& path, const QString& characters) {
  return Tr(QStringLiteral(
             "Special characters in filenames are not allowed^(GNU VCDImager known bug)")) +
         Blanks(4) + CR + CR + Blanks(3) + FormatS(Tr(QStringLiteral("In %s")), Quoted(path)) +
         Blanks(5) + CR + CR + Blanks(3) + Tr(QStringLiteral("Forbidden characters")) +
         QStringLiteral(": ") + characters + Blanks(4) + CR + CR + CR +
         Tr(QStringLiteral("Rename or/and move the file in order to not have forbidden characters "
                           "in the full filemane")) +
         QLatin1Char('.') + Blanks(6);
}

QString NotUtf8NameText(const QString& path) { return FileNameText::NotUtf8Text(path); }

// There are three outcomes. A name that cannot be represented and has an MPEG extension is refused
// with a message. A path that is not an existing file, has no slash or lacks an MPEG extension
// returns the check untouched, with no item and no message. Otherwise an item is made for the
// trimmed path.
TNameCheck CheckFileName(const QString& rawPath, int flavour) {
  TNameCheck check;
  const QString path = rawPath.trimmed();
  const QFileInfo info(path);
  if (FileNameText::IsLostName(path) && MpegTexts::IsMpegExtension(path)) {
    UserInterface().ShowMessage(TMsgKind::Error, NotUtf8NameText(path));
    check.Verdict = TNameVerdict::RefusedWithMessage;
    return check;
  }
  if (!info.isFile() || !path.contains(QLatin1Char('/')) || !MpegTexts::IsMpegExtension(path))
    return check;
  // The 0.7 series of the standard builder fails to open a source path with characters above
  // code 127: refused at once. The 2.0 tools open any name: vcdxminfo and vcdxrip take the
  // path as an argument, and vcdxbuild reads it from a description that spells every such
  // character as a numeric reference (it reads raw bytes there as Latin-1).
  if (flavour != kAlternativeBuilderFlavour && CurrentImagerSeries() == TImagerSeries::V07) {
    const QString forbidden = ForbiddenCharacters(path);
    if (!forbidden.isEmpty()) {
      UserInterface().ShowMessage(TMsgKind::Error, ForbiddenCharactersText(path, forbidden));
      check.Verdict = TNameVerdict::RefusedWithMessage;
      return check;
    }
  }
  check.Verdict = TNameVerdict::Accepted;
  check.Item = std::make_unique<TMpegFile>(path, MpegItemKind::Sequence);
  return check;
}

// --- Count limits -----------------------------------------------------------------------------

QString SequenceLimitText() {
  return LimitText(QStringLiteral("A (S)VCD can not have more than %s MPEG videos"),
                   QString::number(Vcd::MaxSequences));
}

QString SegmentLimitText() {
  return LimitText(QStringLiteral("A (S)VCD can not have more than %s MPEG picture/audio files"),
                   QString::number(Vcd::MaxSegments));
}

QString EntryPointLimitText() {
  return LimitText(
      QStringLiteral("No more than a total of %s entrypoints can be referenced in a (S)VCD"),
      QString::number(Vcd::MaxEntryPointsAllSequences));
}

// The count includes the new file: with a limit of N, N - 1 present sequences pass and N do not.
// Any non-sequence file counts as a segment.
bool CheckAddCount(const TMpegFile& item, int nbSequences, int nbSegments) {
  if (item.IsSequence()) {
    if (nbSequences + 1 <= Vcd::MaxSequences) return true;
    UserInterface().ShowMessage(TMsgKind::Error, SequenceLimitText());
    return false;
  }
  if (nbSegments + 1 <= Vcd::MaxSegments) return true;
  UserInterface().ShowMessage(TMsgKind::Error, SegmentLimitText());
  return false;
}

// A total equal to the limit still passes.
bool CheckEntryPointCount(int totalEntryPoints) {
  if (totalEntryPoints <= Vcd::MaxEntryPointsAllSequences) return true;
  UserInterface().ShowMessage(TMsgKind::Error, EntryPointLimitText());
  return false;
}

int BuilderMaxSegments(TImagerSeries series, VideoCdType type) {
  // Measured by bisection with vcdxbuild 2.0.1 alone: a VCD 2.0 of 1648 stills builds, one of
  // 1649 does not; an SVCD of 1980 builds.
  if (series == TImagerSeries::V07 || type == VideoCdType::Svcd10) return Vcd::MaxSegments;
  return 1648;
}

QString BuilderSegmentLimitText(int nbSegments, TImagerSeries series, VideoCdType type,
                                const QString& toolVersion) {
  // A tool version text starting with "VCDImager " is shown as is; otherwise the series' generic
  // name is used.
  const QString tool = toolVersion.startsWith(QLatin1String("VCDImager "))
                           ? toolVersion
                           : (series == TImagerSeries::V07 ? QStringLiteral("VCDImager 0.7")
                                                           : QStringLiteral("VCDImager 2.0"));
  const QString sentence =
      FormatS(Tr(QStringLiteral("%s can not build a (S)VCD with more than %s MPEG picture/audio "
                                "files (the VideoCD format allows %s)")),
              {tool, QString::number(BuilderMaxSegments(series, type)),
               QString::number(Vcd::MaxSegments)}) +
      QStringLiteral(": ") +
      FormatS(Tr(QStringLiteral("this project has %s")), QString::number(nbSegments));
  return CR + Blanks(2) + sentence + QStringLiteral("...") + Blanks(8) + CR;
}

// Estimates the sectors taken by the directory records of a folder and every folder below it. Each
// record is 33 bytes plus the name, padded to an even size, plus 14 bytes: "A.MPG;1" takes 33 + 7
// = 40, then 54 bytes, and "." and ".." take 48 each. A record that would pass the 2048-byte end
// starts a new sector.
int IsoFolderSectors(const TIsoTreeNode* root) {
  if (!root) return 0;
  constexpr int kSector = 2048;
  constexpr int kXaBytes = 14;
  auto recordBytes = [](int nameLength) {
    const int bytes = 33 + nameLength;
    return bytes + (bytes % 2) + kXaBytes;
  };
  // The builder writes the records in the order of their names, and where a record would cross
  // a sector depends on that order.
  std::vector<QByteArray> names;
  names.reserve(static_cast<std::size_t>(root->ChildCount()));
  for (int i = 0; i < root->ChildCount(); ++i) {
    const TIsoTreeNode* child = root->Child(i);
    // The ISO name is used when set, else the node's name; files get the ";1" suffix.
    const QString& name = child->IsoName().isEmpty() ? child->Name() : child->IsoName();
    names.push_back(name.toUpper().toUtf8() + (child->IsFolder() ? QByteArray() : ";1"));
  }
  std::sort(names.begin(), names.end());
  int sectors = 1;
  int used = 2 * recordBytes(1);  // "." and ".."
  for (const QByteArray& name : names) {
    const int bytes = recordBytes(static_cast<int>(name.size()));
    if (used + bytes > kSector) {
      ++sectors;
      used = 0;
    }
    used += bytes;
  }
  // Every subfolder adds its own sectors, counted the same way.
  for (int i = 0; i < root->ChildCount(); ++i)
    if (root->Child(i)->IsFolder()) sectors += IsoFolderSectors(root->Child(i));
  return sectors;
}

// 54 sectors on a VCD (75 - 18 - 2 - 1), 129 on an SVCD.
int BuilderMaxFolderSectors(VideoCdType type) {
  // The folders start at sector 18 and, with 2 sectors of margin, end before the next fixed
  // area: sector 75 on a VCD (its karaoke area), sector 150 on an SVCD.
  return (type == VideoCdType::Svcd10 ? 150 : 75) - 18 - 2 - 1;
}

bool CheckBuilderLimits(int nbSegments, const TIsoTreeNode* isoRoot, TImagerSeries series,
                        VideoCdType type, const QString& toolVersion) {
  // The segment limit is checked first, for both series; the folder sectors only for the 2.0
  // series with a tree.
  if (nbSegments > BuilderMaxSegments(series, type)) {
    UserInterface().ShowMessage(TMsgKind::Error,
                                BuilderSegmentLimitText(nbSegments, series, type, toolVersion));
    return false;
  }
  if (series != TImagerSeries::V20 || !isoRoot) return true;
  const int sectors = IsoFolderSectors(isoRoot);
  const int most = BuilderMaxFolderSectors(type);
  if (sectors <= most) return true;
  const QString tool = toolVersion.startsWith(QLatin1String("VCDImager "))
                           ? toolVersion
                           : QStringLiteral("VCDImager 2.0");
  UserInterface().ShowMessage(
      TMsgKind::Error,
      CR + Blanks(2) +
          FormatS(Tr(QStringLiteral("%s can not build this (S)VCD: the folders of its ISO 9660 "
                                    "part would take %s sectors, at most %s fit")),
                  {tool, QString::number(sectors), QString::number(most)}) +
          QLatin1Char('.') + CR + Blanks(2) +
          FormatS(Tr(QStringLiteral("Remove some files or folders of the ISO 9660 part, or some "
                                    "of the %s MPEG picture/audio files")),
                  QString::number(nbSegments)) +
          QStringLiteral("...") + Blanks(8) + CR);
  return false;
}

// --- Format table -----------------------------------------------------------------------------

TComplianceMode TAcceptanceInput::Mode() const {
  // The compliance-checks switch matters only in expert mode.
  if (!ExpertMode) return TComplianceMode::Normal;
  return ComplianceChecks ? TComplianceMode::ExpertWithChecks
                          : TComplianceMode::ExpertWithoutChecks;
}

// Only settings that exist overwrite the input's flags, so missing ones keep the caller's values;
// the stored key names differ from the field names.
void ReadWarningSettings(TAcceptanceInput& input, const TSettings& settings) {
  auto read = [&settings](const char* name, bool& value) {
    const QString key = QString::fromLatin1(name);
    if (settings.Find(key)) value = settings.GetBool(key);
  };
  read("NoBadPacketsWarning", input.NoBadPacketsWarning);
  read("DoNotShowHighSvcdBitRateAgain", input.DoNotShowHighSvcdBitRateAgain);
  read("NoPaddingWarning", input.NoAutoPaddingWarning);
  read("NoKVCDWarning", input.NoKvcdWarning);
  read("ShowSDOWarning", input.ShowScanOffsetsWarningAlways);
}

// Follows the official format table. Audio-only files need MPEG1, compliant audio and a disc other
// than VCD 1.1, and stills are never allowed on VCD 1.1. Videos must match a listed size and
// class: NTSC Film passes where NtscOrFilm is used, so an SVCD video of 480 x 480 must be plain
// NTSC. An MPEG1 352 x 288 PAL video passes on VCD 2.0, not on VCD 1.1.
bool IsCompliant(const TMpegFile& item, VideoCdType type) {
  const TPicture p = PictureOf(item);
  const bool mpeg1 = p.Mpeg == QLatin1String("MPEG1");
  const bool mpeg2 = p.Mpeg == QLatin1String("MPEG2");
  if (item.IsAudioOnly()) return type != VideoCdType::Vcd11 && mpeg1 && AudioCompliant(item);
  if (item.IsStill()) {
    switch (type) {
      case VideoCdType::Vcd11: return false;
      case VideoCdType::Vcd20:
        return mpeg1 &&
               ((p.Is("352", "240") && p.NtscOrFilm()) || (p.Is("704", "480") && p.Ntsc()) ||
                (p.Is("352", "288") && p.Pal()) || (p.Is("704", "576") && p.Pal()));
      case VideoCdType::Svcd10:
        return mpeg2 &&
               ((p.Is("480", "480") && p.NtscOrFilm()) || (p.Is("704", "480") && p.Ntsc()) ||
                (p.Is("480", "576") && p.Pal()) || (p.Is("704", "576") && p.Pal()));
    }
    return false;
  }
  switch (type) {
    case VideoCdType::Vcd11: return mpeg1 && p.Is("352", "240") && p.NtscOrFilm();
    case VideoCdType::Vcd20:
      return mpeg1 && ((p.Is("352", "240") && p.NtscOrFilm()) || (p.Is("352", "288") && p.Pal()));
    case VideoCdType::Svcd10:
      return mpeg2 && ((p.Is("480", "480") && p.Ntsc()) || (p.Is("480", "576") && p.Pal()));
  }
  return false;
}

// Sizes outside the table that are let through with the KVCD note. Only sequences qualify, on VCD
// 2.0 or SVCD, with the disc's MPEG type and a listed width at 480 lines (NTSC or NTSC Film) or
// 576 lines (PAL). An MPEG1 528 x 576 PAL video passes on VCD 2.0.
bool IsTolerated(const TMpegFile& item, VideoCdType type) {
  if (!item.IsSequence() || type == VideoCdType::Vcd11) return false;
  const TPicture p = PictureOf(item);
  const bool svcd = type == VideoCdType::Svcd10;
  if (p.Mpeg != (svcd ? QLatin1String("MPEG2") : QLatin1String("MPEG1"))) return false;
  const QStringList widths = svcd ? QStringList{QStringLiteral("352"), QStringLiteral("528"),
                                                QStringLiteral("544"), QStringLiteral("720")}
                                  : QStringList{QStringLiteral("352"), QStringLiteral("528"),
                                                QStringLiteral("544"), QStringLiteral("704")};
  const bool height = (p.Height == QLatin1String("480") && p.NtscOrFilm()) ||
                      (p.Height == QLatin1String("576") && p.Pal());
  if (widths.contains(p.Width) && height) return true;
  return !svcd && ((p.Is("352", "240") && p.NtscOrFilm()) || (p.Is("352", "288") && p.Pal()));
}

// Lists the formats the disc type allows, then describes the user's file for comparison.
QString ComplianceText(const TMpegFile& item, VideoCdType type) {
  QString text = Blanks(3) +
                 FormatS(Tr(QStringLiteral("According to the VideoCD official specifications, only "
                                           "the following MPEG files types are supported by %s")),
                         TypeName(type)) +
                 QLatin1Char(':') + Blanks(6) + CR;
  const QString videos = QStringLiteral("MPEG Videos");
  const QString stills = QStringLiteral("MPEG Stills (Pictures)");
  const QString audio = QStringLiteral("MPEG Audio only");
  switch (type) {
    case VideoCdType::Vcd11:
      text += Section(videos, {QStringLiteral("MPEG1 - 352 x 240 - NTSC"),
                               QStringLiteral("MPEG1 - 352 x 240 - NTSC Film")});
      text += Section(QStringLiteral("VCD1.1 does not allow the use of MPEG Pictures"), {});
      break;
    case VideoCdType::Vcd20:
      text += Section(videos, {QStringLiteral("MPEG1 - 352 x 240 - NTSC"),
                               QStringLiteral("MPEG1 - 352 x 240 - NTSC Film"),
                               QStringLiteral("MPEG1 - 352 x 288 - PAL")});
      text += Section(
          stills,
          {QStringLiteral("MPEG1 - 352 x 240 - NTSC"), QStringLiteral("MPEG1 - 704 x 480 - NTSC"),
           QStringLiteral("MPEG1 - 352 x 240 - NTSC Film"),
           QStringLiteral("MPEG1 - 352 x 288 - PAL"), QStringLiteral("MPEG1 - 704 x 576 - PAL")});
      text += Section(audio, AudioEntries());
      break;
    case VideoCdType::Svcd10:
      text += Section(videos, {QStringLiteral("MPEG2 - 480 x 480 - NTSC"),
                               QStringLiteral("MPEG2 - 480 x 576 - PAL")});
      text += Section(
          stills,
          {QStringLiteral("MPEG2 - 480 x 480 - NTSC"), QStringLiteral("MPEG2 - 704 x 480 - NTSC"),
           QStringLiteral("MPEG2 - 480 x 576 - PAL"), QStringLiteral("MPEG2 - 704 x 576 - PAL")});
      text += Section(audio, AudioEntries());
      break;
  }
  text += CR + Blanks(3) + Tr(QStringLiteral("Your MPEG file")) + QLatin1Char(':') + CR + CR +
          Blanks(9) + ItemDescription(item) + Blanks(6) + CR + CR + CR;
  return text;
}

QString KvcdWarningCaption() {
  return Tr(QStringLiteral(
      "Do not show the warning about MPEG files compliant with the KVCD MPEG specifications only"));
}

// --- Per-file checks --------------------------------------------------------------------------

TReaction ReactionOf(int order, TComplianceMode mode) {
  using R = TReaction;
  // Columns: normal mode, expert mode with checks, expert mode without checks.
  static const R table[14][3] = {
      {R::Refuse, R::Refuse, R::Refuse},                          // 1 kind
      {R::Refuse, R::Refuse, R::Refuse},                          // 2 stills on VCD 1.1
      {R::Refuse, R::Refuse, R::Refuse},                          // 3 audio on VCD 1.1
      {R::Ask, R::Ask, R::Ask},                                   // 4 bad packets
      {R::Refuse, R::Refuse, R::Refuse},                          // 5 duration
      {R::Refuse, R::Refuse, R::Ask},                             // 6 MPEG type
      {R::Ask, R::Ask, R::None},                                  // 7 frame rate
      {R::Refuse, R::None, R::None},                              // 8 sampling frequency
      {R::Refuse, R::Ask, R::None},                               // 9 MPEG type versus disc type
      {R::Ask, R::Ask, R::None},                                  // 10 TV system
      {R::AskNonCompliant, R::AskNonCompliant, R::None},          // 11 format table
      {R::AskHighBitRate, R::AskHighBitRate, R::AskHighBitRate},  // 12 high bit rate
      {R::Ask, R::Ask, R::Ask},                                   // 13 autopadding
      {R::Ask, R::Ask, R::Ask},                                   // 14 Chinese specifications
  };
  // Rows are finding orders 1 to 14, and columns follow TComplianceMode's values cast to int; any
  // other order gets None. Order 9 in expert mode with checks gives Ask.
  if (order < 1 || order > 14) return R::None;
  return table[order - 1][static_cast<int>(mode)];
}

// Every failed check adds one finding, in ascending order; nothing is shown here. Several checks
// are skipped when a flag of the input silences them.
QList<TFinding> Findings(const TMpegFile& item, const TAcceptanceInput& input) {
  QList<TFinding> findings;
  const TComplianceMode mode = input.Mode();
  const auto add = [&](int order, const QString& text) {
    findings.append({order, text, ReactionOf(order, mode)});
  };
  const bool audioOnly = item.IsAudioOnly();
  const QString mpegType = item.MpegTypeText();

  // 1. An analysed file without any stream is none of the three kinds.
  if (item.Analysed() && !HasAnyStream(item)) {
    add(1, Framed(Tr(QStringLiteral("Only MPEG motion videos, MPEG stills (pictures) and MPEG "
                                    "audio only files are accepted"))));
  }
  if (item.IsStill() && input.Type == VideoCdType::Vcd11)
    add(2, Framed(Tr(QStringLiteral("VCD1.1 does not allow the use of MPEG pictures"))));
  if (audioOnly && input.Type == VideoCdType::Vcd11)
    add(3, Framed(Tr(QStringLiteral("VCD1.1 does not allow the use of MPEG audio only files"))));
  if (!item.BadPacketsReport().trimmed().isEmpty() && !input.NoBadPacketsWarning) {
    add(4, Blanks(3) + Tr(QStringLiteral("This MPEG file have bad packets")) + QLatin1Char(':') +
               CR + Blanks(3) + item.BadPacketsReport().trimmed() + Blanks(3) + CR + CR);
  }
  // A playing time of "?" or one that does not parse as a number skips check 5.
  if (item.IsSequence() && item.PlayingTimeMs() != QLatin1String("?")) {
    bool ok = false;
    const qint64 ms = item.PlayingTimeMs().toLongLong(&ok);
    if (ok && ms < kMinimumPlayingMs) {
      add(5, Framed(FormatS(Tr(QStringLiteral("The duration of this MPEG file is too short ( %s < "
                                              "4000 milliseconds)")),
                            item.PlayingTimeMs())));
    }
  }
  const bool typeKnown = mpegType == QLatin1String("MPEG1") || mpegType == QLatin1String("MPEG2");
  if (!typeKnown) add(6, Framed(Tr(QStringLiteral("Unknown MPEG file type"))));
  const FrameRateClass rateClass = item.VideoFrameRateClass();
  // Audio-only files count as having a known rate, so they never get check 7 or the TV system
  // check.
  const bool rateKnown = audioOnly || rateClass != FrameRateClass::Unknown;
  if (!rateKnown) {
    add(7, Framed(FormatS(Tr(QStringLiteral("Unknown encoding frame rate: %s")),
                          item.VideoFrameRate() + QStringLiteral(" fps"))));
  }
  if (audioOnly && item.AudioFrequencyNot44100()) {
    add(8, Framed(FormatS(Tr(QStringLiteral("The audio sampling frequency should be %s (not %s)")),
                          {QStringLiteral("44100 Hz"), item.AudioFrequency()})));
  }
  // Set when check 9 fires, so the format table check (11) is not also raised for the same file.
  bool typeClash = false;
  if (typeKnown && !audioOnly) {
    const bool svcd = input.Type == VideoCdType::Svcd10;
    const QString format = Tr(QStringLiteral("%s requires %s files, not %s files"));
    if (svcd && mpegType == QLatin1String("MPEG1")) {
      add(9, Framed(FormatS(format, {QStringLiteral("SVCD 1.0"), QStringLiteral("MPEG2"),
                                     QStringLiteral("MPEG1")}),
                    6));
      typeClash = true;
    } else if (!svcd && mpegType == QLatin1String("MPEG2")) {
      add(9, Framed(FormatS(format, {QStringLiteral("VCD1.1/VCD2.0"), QStringLiteral("MPEG1"),
                                     QStringLiteral("MPEG2")}),
                    6));
      typeClash = true;
    }
  }
  if (rateKnown && !audioOnly && SystemsDisagree(rateClass, input.System)) {
    add(10, Blanks(3) +
                FormatS(Tr(QStringLiteral(
                            "Your MPEG file is a %s MPEG file, while you project is a %s VideoCD")),
                        {FrameRateClassToText(rateClass), TvSystemToText(input.System)}) +
                Blanks(3) + CR + CR + TvSystemNotes() + CR);
  }
  // A file that is neither compliant nor tolerated gets the format table; a tolerated one gets the
  // KVCD note unless the user silenced it.
  if (typeKnown && rateKnown && !typeClash && !IsCompliant(item, input.Type)) {
    if (!IsTolerated(item, input.Type))
      add(11, ComplianceText(item, input.Type));
    else if (!input.NoKvcdWarning)
      add(11, KvcdText());
  }
  // Only MPEG2 sequences above 2,400,000 bps, unless the user asked not to see it again.
  if (typeKnown && !input.DoNotShowHighSvcdBitRateAgain && item.IsSequence() &&
      mpegType == QLatin1String("MPEG2") && item.VideoBitrate() > kHighSvcdBitRate) {
    add(12,
        Framed(FormatS(Tr(QStringLiteral("Your MPEG2 file has a maximun bitrate at %s bps... you "
                                         "may experience playback troubles")),
                       QString::number(item.VideoBitrate())) +
               QLatin1Char('.') + CR + Blanks(3) +
               FormatS(Tr(QStringLiteral("Indeed, some players do not play well MPEG2 files with "
                                         "a bitrate greater than %s")),
                       QStringLiteral("2400000bps (2400 kbps)")) +
               QLatin1Char('.')));
  }
  if (item.AutoPaddingProblem() && !input.NoAutoPaddingWarning) {
    add(13,
        Framed(Tr(QStringLiteral(
            "This MPEG file requires autopadding... you may (nothing sure) be unable to play it "
            "correctly on your home DVD Player. This potential problem is related only to the "
            "MPEG encoder you used."))));
  }
  // Shown when scan offsets are not updated, or in any case when the user asked to see it always.
  if (item.ChineseSpecifications() &&
      (!input.UpdateScanOffsets || input.ShowScanOffsetsWarningAlways)) {
    add(14, Framed(Tr(QStringLiteral(
                       "This MPEG files has been encoded using the Chinese specifications.")) +
                   CR + Blanks(3) +
                   Tr(QStringLiteral("Consider enabling the \"update scan offsets\" option, if you "
                                     "want to fix this."))));
  }
  return findings;
}

namespace {

// Shows one finding; false when the file is refused.
bool React(const TMpegFile& item, const TFinding& finding, TAcceptanceInput& input) {
  // The text starts with the quoted file name. None accepts silently and Refuse shows an error and
  // refuses. The asking kinds show a Yes/No dialog, with Yes as the default, and only Yes accepts.
  const QString text = CR + Quoted(item.FileName()) + CR + CR + finding.Text;
  TDialogRequest request;
  switch (finding.Reaction) {
    case TReaction::None: return true;
    case TReaction::Refuse: UserInterface().ShowMessage(TMsgKind::Error, text); return false;
    case TReaction::Ask:
      // In normal mode the question looks like an error, in expert mode like a warning.
      request.Kind = input.Mode() == TComplianceMode::Normal ? TMsgKind::Error : TMsgKind::Warning;
      break;
    case TReaction::AskNonCompliant: request.Kind = TMsgKind::Warning; break;
    case TReaction::AskHighBitRate:
      request.Kind = TMsgKind::Confirmation;
      request.ShowDoNotShowAgain = true;
      break;
  }
  request.Text = text + Question(finding.Reaction);
  request.Buttons = TMsgButton::Yes | TMsgButton::No;
  request.DefaultButton = TMsgButton::Yes;
  const TDialogResult result = UserInterface().ShowDialog(request);
  // Ticking do-not-show-again on the high bit rate question silences check 12 for later files
  // through the input.
  if (finding.Reaction == TReaction::AskHighBitRate && result.DoNotShowAgain)
    input.DoNotShowHighSvcdBitRateAgain = true;
  return result.Button == TMsgButton::Yes;
}

// Offers to switch an empty project's TV system to the first item's.
void OfferTvSystem(const TMpegFile& item, TAcceptanceInput& input) {
  const FrameRateClass rateClass = item.VideoFrameRateClass();
  // Asked only when the offer is allowed, the project has no items, the file has video of a known
  // class and the systems disagree; a No leaves the input as it was.
  if (!input.OfferTvSystemChange || input.NbItems != 0 || item.IsAudioOnly() ||
      rateClass == FrameRateClass::Unknown || !SystemsDisagree(rateClass, input.System))
    return;
  const QString text = CR +
                       FormatS(Tr(QStringLiteral("The project is %s while the MPEG file is %s")),
                               {TvSystemToText(input.System), FrameRateClassToText(rateClass)}) +
                       Blanks(3) + CR + CR +
                       Tr(QStringLiteral("Do you want to change the project accordingly ?")) + CR +
                       CR + CR + QLatin1Char('(') +
                       Tr(QStringLiteral("PAL is a format for use primarily in Europe and Asia")) +
                       QLatin1Char(')') + Blanks(6) + CR + QLatin1Char('(') +
                       Tr(QStringLiteral("NTSC is a format for use primarily in North America")) +
                       QLatin1Char(')') + Blanks(6);
  if (UserInterface().Ask(TMsgKind::Warning, text, TMsgButton::Yes | TMsgButton::No,
                          TMsgButton::Yes) != TMsgButton::Yes)
    return;
  // The caller learns of the switch through input.System and TvSystemChanged.
  input.System = TvSystemFromFrameRateClass(rateClass, input.System);
  input.TvSystemChanged = true;
}

}  // namespace

// An unanalysed item, or one past the count limits, is refused without further questions.
// Otherwise the findings are shown one by one, and the first refusal or No ends with false.
bool AcceptAnalysedMpeg(const TMpegFile& item, TAcceptanceInput& input) {
  if (!item.Analysed()) return false;
  if (!CheckAddCount(item, input.NbSequences, input.NbSegments)) return false;
  QList<TFinding> findings = Findings(item, input);
  bool offered = false;
  for (qsizetype i = 0; i < findings.size(); ++i) {
    // The TV system offer comes just before the first finding of order 10 or more, so a switch can
    // still remove the TV system check.
    if (!offered && findings[i].Order >= 10) {
      offered = true;
      const TvSystem before = input.System;
      OfferTvSystem(item, input);
      if (input.System != before) {
        // The checks from the TV system on compare with the new system.
        const QList<TFinding> again = Findings(item, input);
        // Findings already shown stay, and the rest are replaced by the new ones from order 10 on.
        // With orders 4, 10 and 11 and the switch taken at i = 1: if both 10 and 11 clear, the
        // list is just 4 and the loop ends; if only 10 clears, 11 is shown next.
        findings = findings.mid(0, i);
        for (const TFinding& f : again)
          if (f.Order >= 10) findings.append(f);
        if (i >= findings.size()) break;
      }
    }
    if (!React(item, findings[i], input)) return false;
  }
  // With no finding of order 10 or more, the offer comes after all findings were accepted.
  if (!offered) OfferTvSystem(item, input);
  return true;
}

}  // namespace MpegChecks
