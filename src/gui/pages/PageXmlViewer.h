#pragma once

#include <memory>

#include "pages/CorvidaFormTabbed.h"

class QCheckBox;
class QPrinter;
class QPushButton;
class QTextEdit;
class TXmlHighlighter;

// Shows a VideoCD description (the one an authoring run generated, or an XML file loaded by
// the user) re-indented and, on request, in colour; saves it as text and prints it.
class TPageXmlViewer : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  explicit TPageXmlViewer(QWidget* parent = nullptr);
  ~TPageXmlViewer() override;

  QString TabCaption() const override { return QStringLiteral("Xml Viewer"); }

  // Parses and shows an XML text re-indented; a text that does not parse shows two lines
  // saying so. Returns whether it parsed.
  bool ShowXml(const QString& xml);
  // Shows a file's text unchanged.
  bool ShowFile(const QString& fileName);
  // What the view shows.
  QString Text() const;
  // Writes the document as it was given (a description exactly as written, not its
  // re-indented display), its last line ended by a line feed; a text that did not parse, or
  // a file shown unchanged, as shown.
  bool SaveAs(const QString& fileName) const;
  void Print(QPrinter* printer) const;

  void SetColours(bool on);
  bool Colours() const { return m_colours; }

  // Re-indents an XML document; empty when it does not parse.
  static QString Reindent(const QString& xml);

  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  QPushButton* DockButton() const { return m_dock; }

 public slots:
  void LoadXmlClicked();
  void LoadFileClicked();
  void SaveClicked();
  void PrintClicked();
  void PageSetupClicked();

 private:
  QTextEdit* m_view;
  QCheckBox* m_colourBox;
  QPushButton* m_dock;
  TXmlHighlighter* m_highlighter;
  std::unique_ptr<QPrinter> m_printer;
  bool m_colours = false;
  // The text given to ShowXml when it parsed; empty otherwise.
  QString m_source;
  QString m_lastFolder;
};
