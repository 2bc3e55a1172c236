#pragma once

#include <QString>

// Chapter times as the chapter pages show and take them: the time text "H:MM:SS.mmm" (11
// characters, one hour digit), the foreign forms that other tools print, and frame numbers.
namespace ChapterTime {

// 11 characters, ":" at 0-based positions 1 and 4, "." at 7, digits elsewhere. Nothing else is
// tested: "0:00:75.000" is valid and means 75 seconds.
bool IsTimeText(const QString& text);
// Hours (character 1), minutes (3-4), seconds (6-7), milliseconds (9-11); a field that is
// missing or not all digits counts 0, so a half-typed field still gives a value.
qint64 TimeTextToMs(const QString& text);
// Negative values count as 0. Ten hours and more give a 12-character text (not a time text).
QString MsToTimeText(qint64 ms);
// "S.f" or "S": whole seconds (0 when unreadable) and the decimal fraction cut to milliseconds
// ("12.05" and "12.050" both give 0:00:12.050).
QString SecondsTextToTimeText(const QString& text);
// A frame number (text, trimmed) at a frame rate, in milliseconds rounded to the nearest (halves
// to even). Empty or unreadable text, and a rate that is not above 0, give 0.
qint64 FramesToMs(const QString& frames, double framesPerSecond);
// The frame at a time, rounded to the nearest frame; 0 for a rate that is not above 0.
qint64 MsToFrames(qint64 ms, double framesPerSecond);

// Foreign time forms, each rewritten to a time text. The forms exclude one another; a form
// whose hour has two significant digits is not recognised (no time text can hold it).
enum class ForeignForm {
  None,
  // HH:MM:SS:hh (11), the last pair hundredths (ChapterXtractor, TMPGEnc)
  ColonHundredths,
  // HH:MM:SS.mmm (12)
  DotMilliseconds,
  // HH:MM:SS.hh (11, SmartRipper)
  DotHundredths,
  // MM:SS,hh (8)
  ShortCommaHundredths,
  // HH:MM:SS,hh (11, Vegas)
  CommaHundredths,
};

ForeignForm DetectForm(const QString& text);
// The rewritten time text of a text in `form`; the text unchanged when it is not in that form.
QString Rewrite(const QString& text, ForeignForm form);
// What a time field does with pasted text: every foreign form is rewritten, any other text is
// returned unchanged.
QString NormalizePastedTime(const QString& text);

// The time field lets no minute or second tens digit above 5: a 6, 7, 8 or 9 at 0-based
// position 2 or 5 becomes 0.
struct TTensRepair {
  QString Text;
  // The last repaired position; -1 when nothing was repaired.
  int LastRepaired = -1;
};
TTensRepair RepairTens(const QString& text);

// Common frame rates of the discs.
inline constexpr double FilmRate = 24000.0 / 1001.0;
inline constexpr double PalRate = 25.0;
inline constexpr double NtscRate = 30000.0 / 1001.0;

}  // namespace ChapterTime
