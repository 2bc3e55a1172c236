#pragma once

#include <QString>
#include <QStringList>

// The result of one command: three flags, whether it was started, and the information,
// warning and error lines its line filter collected.
class TExecuteStatus {
 public:
  bool Executed = false;
  bool Finished = false;
  bool Succeeded = false;
  bool Cancelled = false;
  QStringList Infos;
  // Where the command left its result (the image files written): the success text says it
  // even in its brief form.
  QString Outcome;
  QStringList Warnings;
  QStringList Errors;

  void Reset();
  void SetSucceeded();
  void SetFailed();
  void SetCancelled();
  bool IsSucceeded() const { return !Cancelled && Finished && Succeeded; }
  bool IsFailed() const { return !Cancelled && Finished && !Succeeded; }
  bool IsCancelled() const { return Cancelled; }

  // Heading + CR, then every line trimmed, one leading ":" dropped, indented by six blanks
  // and followed by two blanks and CR. Empty when the list has no line.
  static QString FormatList(const QString& heading, const QStringList& list);
  // Texts are translated before "%s" is filled with the name.
  QString FormatErrors(const QString& format, const QString& name, bool brief) const;
  QString FormatInfos(const QString& format, const QString& name, bool brief) const;
  QString FormatWarnings() const;
};
