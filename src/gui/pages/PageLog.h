#pragma once

#include <QFile>

#include "exec/CommandInterface.h"
#include "pages/CorvidaFormTabbed.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;

enum class TLogKind { None, Debug, Warning, Information, Assertion, Error, Unknown };

// The "Command Lines" memo: what the user sees of every command line. Kept, never shown.
class TCommandLinesMemo : public TCommandMemo {
 public:
  explicit TCommandLinesMemo(QPlainTextEdit* edit) : m_edit(edit) {}
  int LineCount() const override;
  void Clear() override;
  void AddLine(const QString& line) override;
  void ScrollToEnd() override;

 private:
  QPlainTextEdit* m_edit;
};

// The Log page: one entry per line with the icon of its kind. It keeps a bounded tail of the
// log in memory: at least the last MaxLines lines, and once MaxLines + TrimSlack are shown the
// oldest go, down to MaxLines (dropped in one go, not one by one). While saving the log is on,
// every line is also appended to the log file, which keeps everything.
class TPageLog : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  static constexpr int MaxLines = 20000;
  static constexpr int TrimSlack = 1000;

  explicit TPageLog(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Log"); }

  void AddLog(TLogKind kind, const QString& text);
  void ClearLog();
  int LineCount() const;
  QString LineText(int row) const;
  TLogKind LineKind(int row) const;
  TCommandMemo* CommandLines() { return &m_memo; }

  // The log file; an empty name stops saving.
  void SetLogFile(const QString& fileName);

  QPushButton* DockButton() const { return m_dock; }

 private:
  QListWidget* m_view;
  QPlainTextEdit* m_commandLines;
  QPushButton* m_dock;
  TCommandLinesMemo m_memo;
  QFile m_logFile;
  bool m_scrollPending = false;
};
