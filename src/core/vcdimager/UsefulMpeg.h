#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "model/MpegFile.h"
#include "model/VcdTypesAndConsts.h"

class TIsoTreeNode;
class TSettings;

// The series of the VCDImager tools found at start-up. The 0.7 series fails on characters above
// code 127 in file names; the 2.0 series handles them. Process-wide, written by the start-up
// discovery on the main thread; 2.0 until then.
enum class TImagerSeries { V07, V20 };
TImagerSeries CurrentImagerSeries();
void SetCurrentImagerSeries(TImagerSeries series);

// The checks every MPEG file passes before it joins a project: its name before the analysis,
// the project's count limits, and its analysed properties against the disc type, the TV system
// and the official format table after it. The check functions only make texts; the acceptance
// gate shows them through the user interface with the reaction of the current mode.
namespace MpegChecks {

// --- File-name checks (before the analysis).

enum class TNameVerdict {
  Accepted,            // an item was made for the file
  Refused,             // not an existing MPEG file with a folder: refused without a word
  RefusedWithMessage,  // forbidden characters: the error box was shown
};

struct TNameCheck {
  TNameVerdict Verdict = TNameVerdict::Refused;
  std::unique_ptr<TMpegFile> Item;  // only when accepted
};

// The distinct characters above code 127 of a path, in order of first appearance.
QString ForbiddenCharacters(const QString& path);
// The error box text for a path with forbidden characters.
QString ForbiddenCharactersText(const QString& path, const QString& characters);
// The error box text for a path read from a name that is not UTF-8 text (its bytes became
// U+FFFD, and the path no longer names the file).
QString NotUtf8NameText(const QString& path);
// Checks the trimmed path and makes the item. A path that does not exist and holds U+FFFD is
// taken for a name that is not UTF-8 text and refused with its box. Characters above code 127 are
// refused with the standard builder of the 0.7 series, which cannot open such a path (the 2.0
// series and the alternative builder, flavour 2, take them all).
TNameCheck CheckFileName(const QString& path, int flavour);

// --- Count limits (each shows its error box when it refuses).

QString SequenceLimitText();
QString SegmentLimitText();
QString EntryPointLimitText();
// Whether one more item of this kind fits: fewer than 99 motion videos, at most 1980 stills and
// audio items.
bool CheckAddCount(const TMpegFile& item, int nbSequences, int nbSegments);
// At authoring time: at most 500 entry points in all motion videos together.
bool CheckEntryPointCount(int totalEntryPoints);

// The most segment items (stills and audio items) the builder of a series makes a disc of. The
// format allows 1980, and the 0.7 tools build them. vcdxbuild 2.0.1 keeps the ISO 9660 folders
// of a VCD below sector 75: its SEGMENT folder holds 1648 items at most there (a disc of 1649
// fails with "Too many files/directories in the ISO 9660 part"); an SVCD's folders may reach
// sector 150, where 1980 items fit.
int BuilderMaxSegments(TImagerSeries series, VideoCdType type);
// The refusal of a disc with more segment items than the builder makes: names the limit, the
// tool's version (the version text found at start-up, e.g. "VCDImager 2.0.1"; the series when
// none is known) and the format's own limit.
QString BuilderSegmentLimitText(int nbSegments, TImagerSeries series, VideoCdType type,
                                const QString& toolVersion);
// The sectors vcdxbuild's ISO 9660 folders take for a disc's file tree (the root given): each
// folder holds "." and "..", then a record per entry of 33 bytes + the name (+ ";1" for a
// file), made even, + 14 bytes of CD-XA data; a record never crosses a sector.
int IsoFolderSectors(const TIsoTreeNode* root);
// The most sectors vcdxbuild 2.0.1 lets those folders take: from sector 18 on, they must end
// 2 sectors before sector 75 on a VCD (54 sectors), before sector 150 on an SVCD (129). Measured:
// 1648 segment items and the standard folders take 54 sectors; with 60 files of the user's in the
// root, 1615 items fit and 1616 do not.
int BuilderMaxFolderSectors(VideoCdType type);
// At authoring time: whether the builder makes a disc of this many segment items and, when the
// disc's file tree is given, of folders that size (checked with the 2.0 tools); shows the
// refusal when not.
bool CheckBuilderLimits(int nbSegments, const TIsoTreeNode* isoRoot, TImagerSeries series,
                        VideoCdType type, const QString& toolVersion);

// --- Per-file checks (after the analysis).

enum class TComplianceMode { Normal, ExpertWithChecks, ExpertWithoutChecks };

// What a check that yields a text does in a mode.
enum class TReaction {
  None,             // no dialog, the file is accepted
  Refuse,           // error box, the file is refused
  Ask,              // "Do you want to add this file anyway ?"
  AskNonCompliant,  // "Do you want to add this non-compliant file anyway ?"
  AskHighBitRate,   // question with a "Don't show this message again" box
};

// The project and the settings the checks depend on. The gate may change System (the user
// accepted to switch the TV system) and DoNotShowHighSvcdBitRateAgain (the box was ticked).
struct TAcceptanceInput {
  VideoCdType Type = VideoCdType::Vcd20;
  TvSystem System = TvSystem::Pal;
  int NbItems = 0;  // items already in the project
  int NbSequences = 0;
  int NbSegments = 0;
  bool ExpertMode = false;
  bool ComplianceChecks = true;    // expert "Perform some MPEG compliance checks"
  bool UpdateScanOffsets = false;  // disc option "Update scan data offsets"
  // Warning settings (ReadWarningSettings fills them from the settings store).
  bool NoBadPacketsWarning = false;            // "NoBadPacketsWarning"
  bool DoNotShowHighSvcdBitRateAgain = false;  // "DoNotShowHighSvcdBitRateAgain"
  bool NoAutoPaddingWarning = false;           // "NoPaddingWarning"
  bool ShowScanOffsetsWarningAlways = false;   // "ShowSDOWarning"
  bool NoKvcdWarning = false;                  // "NoKVCDWarning"
  // Offer to switch the TV system of an empty project to the first item's.
  bool OfferTvSystemChange = true;
  // Set by the gate when the user switched the TV system.
  bool TvSystemChanged = false;

  TComplianceMode Mode() const;
};

// Reads the warning settings of the checks from a settings store: "NoBadPacketsWarning",
// "DoNotShowHighSvcdBitRateAgain", "NoPaddingWarning" (autopadding), "NoKVCDWarning" and
// "ShowSDOWarning" (the scan offsets warning even when the update is on). A name the store
// does not declare leaves the input as it is.
void ReadWarningSettings(TAcceptanceInput& input, const TSettings& settings);

// One check that yielded a text.
struct TFinding {
  int Order = 0;  // 1..14, the order the checks are made in
  QString Text;   // framed: blanks around, line breaks after
  TReaction Reaction = TReaction::None;
};

// Every check of an analysed item that yields a text, in order (the TV system check uses
// input.System as it is). A refusal does not stop the list: the gate stops at it.
QList<TFinding> Findings(const TMpegFile& item, const TAcceptanceInput& input);
// The reaction of a check in a mode.
TReaction ReactionOf(int order, TComplianceMode mode);

// Format table of the disc types.
bool IsCompliant(const TMpegFile& item, VideoCdType type);
// Motion videos that fail the table but match the KVCD community sizes.
bool IsTolerated(const TMpegFile& item, VideoCdType type);
// The text that lists the supported formats and describes the item.
QString ComplianceText(const TMpegFile& item, VideoCdType type);
// The caption of the warnings setting that hides the KVCD tolerance text.
QString KvcdWarningCaption();

// The acceptance gate of an analysed item, before it joins the project: the count limits, the
// per-file checks with the reaction of the mode, and (when the project is empty) the offer to
// switch the TV system. Every box and question goes through UserInterface(). True when the
// item may join the project.
bool AcceptAnalysedMpeg(const TMpegFile& item, TAcceptanceInput& input);

}  // namespace MpegChecks
