/*
 * Shows an XML document re-indented in a read-only text view, or any file as plain text, with
 * optional colouring by a syntax highlighter. A successful ShowXml keeps the unindented source in
 * m_source, and SaveAs writes that source back; otherwise SaveAs writes the visible text. Printing
 * splits the view's text into pages, each with a header line and a page-number footer. One printer
 * object, created on first use, is shared by the Print and Page Setup buttons, so the page setup
 * applies to later prints.
 */
#include "pages/PageXmlViewer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "Version.h"
#include "exec/UserInterface.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

// Colours element names, attribute names, values and comments.
class TXmlHighlighter : public QSyntaxHighlighter {
 public:
  explicit TXmlHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {}
  // While false, highlightBlock returns at once and blocks stay unformatted; SetColours flips it
  // and re-highlights the whole document.
  bool On = false;

 protected:
  // The passes run in order and a later setFormat overrides an earlier one, so quoted values win
  // over tag colours, and comments and DOCTYPE, done last, stay green even when they contain tags
  // or quotes.
  void highlightBlock(const QString& text) override {
    if (!On) return;
    // The expressions are static, so they are compiled once and shared by every call.
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z_][\\w.:-]*|/?>|<\\?xml|\\?>"));
    static const QRegularExpression attr(QStringLiteral("\\s([\\w.:-]+)="));
    static const QRegularExpression value(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->|<!DOCTYPE[^>]*>"));
    QTextCharFormat tagFormat;
    tagFormat.setForeground(QColor(0x80, 0, 0));
    tagFormat.setFontWeight(QFont::Bold);
    QTextCharFormat attrFormat;
    attrFormat.setForeground(Qt::red);
    QTextCharFormat valueFormat;
    valueFormat.setForeground(Qt::blue);
    QTextCharFormat commentFormat;
    commentFormat.setForeground(Qt::darkGreen);
    commentFormat.setFontItalic(true);
    for (auto it = tag.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), tagFormat);
    }
    for (auto it = attr.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      // Only capture group 1 is coloured: in ` id="x"` just `id` turns red, not the leading space
      // or the '='.
      setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), attrFormat);
    }
    for (auto it = value.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), valueFormat);
    }
    for (auto it = comment.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), commentFormat);
    }
  }
};

// The highlighter is attached to the view's document but stays off until SetColours turns it on.
TPageXmlViewer::TPageXmlViewer(QWidget* parent)
    : TCorvidaTabbedForm(parent),
      m_view(new QTextEdit(this)),
      m_colourBox(new QCheckBox(this)),
      m_dock(new QPushButton(this)),
      m_highlighter(new TXmlHighlighter(m_view->document())) {
  setObjectName(QStringLiteral("PageXmlViewer"));
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  // Each button gets an object name, a caption set through SetCaption, and its click wired to the
  // given member slot, in the order the calls below add them.
  auto add = [&](const char* name, const char* caption, void (TPageXmlViewer::*slot)()) {
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    SetCaption(b, QLatin1String(caption));
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  };
  add("ButtonLoadXml", "Load XML", &TPageXmlViewer::LoadXmlClicked);
  add("ButtonLoadFile", "Load File", &TPageXmlViewer::LoadFileClicked);
  add("ButtonSaveXml", "Save", &TPageXmlViewer::SaveClicked);
  add("ButtonPrintXml", "Print", &TPageXmlViewer::PrintClicked);
  add("ButtonPageSetup", "Page Setup", &TPageXmlViewer::PageSetupClicked);
  buttons->addStretch();
  m_colourBox->setObjectName(QStringLiteral("CheckBoxXmlColors"));
  SetCaption(m_colourBox, QStringLiteral("Display the XML documents with colors"));
  // The toggled signal goes through SetColours, which also updates m_colours and the highlighter.
  connect(m_colourBox, &QCheckBox::toggled, this, &TPageXmlViewer::SetColours);
  buttons->addWidget(m_colourBox);
  m_dock->setObjectName(QStringLiteral("ButtonDockXml"));
  SetCaption(m_dock, QStringLiteral("Undock"));
  buttons->addWidget(m_dock);
  layout->addLayout(buttons);
  m_view->setObjectName(QStringLiteral("XmlView"));
  m_view->setReadOnly(true);
  m_view->setLineWrapMode(QTextEdit::NoWrap);
  m_view->setAcceptRichText(false);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  // If the named family is missing, the style hint lets Qt pick another monospace font.
  mono.setStyleHint(QFont::Monospace);
  m_view->setFont(mono);
  layout->addWidget(m_view, 1);
}

// Returns the XML rewritten token by token with two-space automatic indentation, dropping
// whitespace-only text; on a parse error, which includes an empty input, the result is empty.
// CDATA sections also arrive as Characters, so they are written back as escaped plain text.
QString TPageXmlViewer::Reindent(const QString& xml) {
  QXmlStreamReader reader(xml);
  // Names are copied as written: with namespace processing the writer invents prefixes
  // ("n1:") for the default namespace of a VideoCD description.
  reader.setNamespaceProcessing(false);
  QString out;
  QXmlStreamWriter writer(&out);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isWhitespace()) continue;
    if (reader.tokenType() == QXmlStreamReader::Characters) {
      writer.writeCharacters(reader.text().toString());
    } else if (reader.tokenType() != QXmlStreamReader::Invalid) {
      writer.writeCurrentToken(reader);
    }
  }
  if (reader.hasError()) return {};
  return out;
}

bool TPageXmlViewer::ShowXml(const QString& xml) {
  const QString indented = Reindent(xml);
  // m_source is cleared on failure, so a later save writes the error text shown rather than the
  // rejected XML.
  m_source = indented.isEmpty() ? QString() : xml;
  if (indented.isEmpty()) {
    m_view->setPlainText(Tr(QStringLiteral("Error while parsing the XML document.")) +
                         QLatin1Char('\n') + Tr(QStringLiteral("So no XML display...")));
    return false;
  }
  m_view->setPlainText(indented);
  return true;
}

// A file that cannot be opened leaves the view and m_source as they were; on success the bytes are
// decoded as UTF-8 and m_source is cleared, so Save writes exactly the text shown.
bool TPageXmlViewer::ShowFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  m_source.clear();
  m_view->setPlainText(QString::fromUtf8(f.readAll()));
  return true;
}

QString TPageXmlViewer::Text() const { return m_view->toPlainText(); }

bool TPageXmlViewer::SaveAs(const QString& fileName) const {
  // QSaveFile writes to a temporary file and replaces the target only on commit, whose result is
  // returned.
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (m_source.isEmpty()) {
    f.write(Text().toUtf8());
  } else {
    // Lines of a description end with a line feed, the last one too (as the description
    // writer saves them).
    f.write(m_source.toUtf8());
    if (!m_source.endsWith(QLatin1Char('\n'))) f.write("\n");
  }
  return f.commit();
}

void TPageXmlViewer::Print(QPrinter* printer) const {
  QTextDocument doc;
  doc.setDefaultFont(m_view->font());
  doc.setPlainText(Text());
  // With colours on, the plain text is replaced by the view's HTML so the highlighter's formats
  // reach the printout.
  if (m_colours) {
    // Copy the highlighted view, formats included.
    doc.setHtml(m_view->document()->toHtml());
  }
  QPainter painter(printer);
  const QRectF page = printer->pageRect(QPrinter::DevicePixel);
  const qreal line = painter.fontMetrics().height();
  // Two line heights are kept at the top for the header and two at the bottom for the footer: a
  // 1000-pixel page with 20-pixel lines gives a body from y=40 that is 920 high.
  const QRectF body(0, 2 * line, page.width(), page.height() - 4 * line);
  doc.setPageSize(body.size());
  // A 2000-pixel-high document over a 920-pixel body gives ceil(2.17) = 3 pages; an empty document
  // still prints one.
  const int pages = qMax(1, int(std::ceil(doc.size().height() / body.height())));
  const QString title = QStringLiteral(CORVIDA_PRODUCT_NAME);
  const QString header = title + QStringLiteral(" - ") +
                         QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  for (int p = 0; p < pages; ++p) {
    if (p > 0) printer->newPage();
    painter.drawText(QRectF(0, 0, page.width(), line), Qt::AlignLeft, header);
    painter.save();
    // Shifting by p body heights brings slice p of the document up to the body's top, and
    // drawContents clips to that slice.
    painter.translate(body.left(), body.top() - p * body.height());
    doc.drawContents(&painter, QRectF(0, p * body.height(), body.width(), body.height()));
    painter.restore();
    painter.drawText(QRectF(0, page.height() - line, page.width(), line), Qt::AlignCenter,
                     FormatS(Tr(QStringLiteral("Page %s")), QString::number(p + 1)));
  }
}

// The box is set only when it differs, so a call from outside keeps it in step without toggling it
// again; rehighlight re-runs highlightBlock over every block.
void TPageXmlViewer::SetColours(bool on) {
  m_colours = on;
  if (m_colourBox->isChecked() != on) m_colourBox->setChecked(on);
  m_highlighter->On = on;
  m_highlighter->rehighlight();
}

void TPageXmlViewer::RegisterDefaults() {
  // Without a store the settings calls do nothing; colours default to off.
  if (m_store) m_store->SetDefault(QStringLiteral("DisplayXmlInColor"), false);
}

void TPageXmlViewer::ReadSettings() {
  if (m_store) SetColours(m_store->GetBool(QStringLiteral("DisplayXmlInColor")));
}

void TPageXmlViewer::WriteSettings() {
  if (m_store) m_store->SetValue(QStringLiteral("DisplayXmlInColor"), m_colours);
}

// Cancelling the dialog returns an empty name and does nothing; a file that fails to open is
// ignored silently, and a parse failure shows its message in the view.
void TPageXmlViewer::LoadXmlClicked() {
  const QString file = QFileDialog::getOpenFileName(
      this, FormatS(Tr(QStringLiteral("Open a %s file")), QStringLiteral("XML")), m_lastFolder,
      FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("XML")) + QStringLiteral(" (*.xml)"));
  if (file.isEmpty()) return;
  m_lastFolder = QFileInfo(file).absolutePath();
  QFile f(file);
  if (f.open(QIODevice::ReadOnly)) ShowXml(QString::fromUtf8(f.readAll()));
}

void TPageXmlViewer::LoadFileClicked() {
  const QString file =
      QFileDialog::getOpenFileName(this, Tr(QStringLiteral("Load File")), m_lastFolder);
  if (file.isEmpty()) return;
  m_lastFolder = QFileInfo(file).absolutePath();
  ShowFile(file);
}

void TPageXmlViewer::SaveClicked() {
  const QString file =
      QFileDialog::getSaveFileName(this, Tr(QStringLiteral("Save")), m_lastFolder,
                                   FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("Text")) +
                                       QStringLiteral(" (*.txt *.xml)"));
  if (file.isEmpty()) return;
  // Any failure, whether on open or on commit, is reported with the chosen file's name in quotes.
  if (!SaveAs(file))
    UserInterface().ShowMessage(
        TMsgKind::Error,
        QLatin1Char('\r') + FormatS(Tr(QStringLiteral("Unable to create the new file %s")),
                                    QLatin1Char('"') + file + QLatin1Char('"')));
}

TPageXmlViewer::~TPageXmlViewer() = default;

void TPageXmlViewer::PrintClicked() {
  // The printer is created on first use in high resolution and kept, so choices from either dialog
  // carry over to later prints.
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(m_printer.get(), this);
  if (dialog.exec() == QDialog::Accepted) Print(m_printer.get());
}

void TPageXmlViewer::PageSetupClicked() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPageSetupDialog dialog(m_printer.get(), this);
  dialog.exec();
}
