#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The line rules every cdrdao run shares: cdrdao's noise (banner, SCSI sense dumps, library
// notices) is dropped, blanks are tidied, known failures get advice, error lines are
// collected, and after cdrdao's usage text or its driver list only error lines are kept.
class TCdrDaoLineFilter {
 public:
  bool UsageSeen = false;
  bool NoDriverSeen = false;
  bool BadDiscReported = false;
  // Played when cdrdao waits for a disc.
  std::function<void()> OnDiscRequired;

  void Reset();
  // Filters one line in place (empty: not logged); error lines go to errors without their
  // leading "error".
  void Filter(QString& line, QStringList& errors);
  // The line that says the disc is not a usable CD-R or CD-RW, once per run; empty after.
  QString BadDiscLine();

  // The advice for an invalid disc: "error: The inserted disc does not seem to be ...".
  static QString BadDiscAdvice();
  // cdrdao's progress phrases in the interface language.
  static QString TransformText(const QString& text);
  // The group that owns a device node ("cdrom"), or empty when it cannot be told.
  static QString DeviceGroup(const QString& node);
};

// The progress of a write: "Wrote 100 of 650 MB (Buffers 100%  50%)." gives the message
// "Written 100 MB of 650 MB - (Buffers 100%  50%)" and 15 percent.
struct TCdProgress {
  QString Message;
  int Percent = 0;
};
TCdProgress WriteProgress(const QString& line);
// The read position "mm:ss:ff" against the disc length in seconds (0 unknown).
TCdProgress ReadProgress(const QString& position, int lengthSeconds, const QString& lengthText);
// The disc length of a read's "Leadout ..." line: seconds and "mm:ss" (0 and "" when the line
// holds no time).
int LeadOutSeconds(const QString& line, QString* text);
