/*
 * Shows log messages as list rows with an icon per kind, copies each line to an optional log file,
 * and hands the hidden command-lines edit to callers through the TCommandLinesMemo adapter. AddLog
 * is the one entry point for text: it splits the text into lines, appends one item per line, trims
 * the oldest rows and schedules a single deferred scroll. LineText and LineKind read back what
 * AddLog stored, with the kind kept in each item's user role. SetLogFile decides whether AddLog
 * also writes to disk.
 */
#include "pages/PageLog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/Translate.h"

namespace {

// Warning and Assertion share the warning icon; None gets an empty icon, so its lines show no
// picture.
QIcon MakeIcon(TLogKind kind) {
  QStyle* style = QApplication::style();
  switch (kind) {
    case TLogKind::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TLogKind::Information: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TLogKind::Assertion: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TLogKind::Error: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TLogKind::Unknown: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case TLogKind::Debug: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case TLogKind::None: break;
  }
  return {};
}

// Looking an icon up in the style for every line would cost more than the line itself.
const QIcon& IconFor(TLogKind kind) {
  // The array runs up to Unknown, the last enumerator, so every TLogKind value indexes it; it is
  // filled once, on the first call.
  static QIcon icons[int(TLogKind::Unknown) + 1];
  static bool made = false;
  if (!made) {
    for (int k = 0; k <= int(TLogKind::Unknown); ++k) icons[k] = MakeIcon(TLogKind(k));
    made = true;
  }
  return icons[int(kind)];
}

}  // namespace

// Each appended line is one text block, so the block count is the line count.
int TCommandLinesMemo::LineCount() const { return m_edit->blockCount(); }
void TCommandLinesMemo::Clear() { m_edit->clear(); }
void TCommandLinesMemo::AddLine(const QString& line) { m_edit->appendPlainText(line); }
// Moving the vertical bar to its maximum shows the last line.
void TCommandLinesMemo::ScrollToEnd() {
  m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
}

// m_memo wraps m_commandLines; this works because members are built in declaration order and
// m_commandLines is declared before m_memo.
TPageLog::TPageLog(QWidget* parent)
    : TCorvidaTabbedForm(parent),
      m_view(new QListWidget(this)),
      m_commandLines(new QPlainTextEdit(this)),
      m_dock(new QPushButton(this)),
      m_memo(m_commandLines) {
  setObjectName(QStringLiteral("PageLog"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("LabelLogTitle"));
  SetCaption(title, QStringLiteral("Log Messages"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  top->addWidget(title);
  top->addStretch();
  m_dock->setObjectName(QStringLiteral("ButtonDockLog"));
  SetCaption(m_dock, QStringLiteral("Undock"));
  top->addWidget(m_dock);
  layout->addLayout(top);
  m_view->setObjectName(QStringLiteral("LogMemo"));
  m_view->setUniformItemSizes(true);
  m_view->setWordWrap(false);
  m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_view->setIconSize(QSize(14, 14));
  layout->addWidget(m_view, 1);
  m_commandLines->setObjectName(QStringLiteral("MemoCommandLines"));
  m_commandLines->setReadOnly(true);
  // The command-lines edit stays in the layout and keeps its text but is not shown.
  m_commandLines->hide();
  layout->addWidget(m_commandLines);
}

void TPageLog::AddLog(TLogKind kind, const QString& text) {
  QString t = text;
  // "\r\n" is replaced first so that it becomes one break rather than two; a lone '\r' is replaced
  // after. For example, "a\r\nb\rc" gives the three lines a, b and c, while a trailing newline
  // gives an empty last line.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = t.split(QLatin1Char('\n'));
  const QIcon& icon = IconFor(kind);
  for (const QString& line : lines) {
    auto* item = new QListWidgetItem(icon, line);
    // The kind is stored with the row so that LineKind can return it later.
    item->setData(Qt::UserRole, int(kind));
    m_view->addItem(item);
    if (m_logFile.isOpen()) {
      m_logFile.write(line.toUtf8());
      m_logFile.write("\n");
      // Flushing after every line keeps the file complete up to the last line written, even if the
      // program stops.
      m_logFile.flush();
    }
  }
  // Trimming starts only above 21000 rows. At 21001 rows, 1001 rows are removed and 20000 remain,
  // so rows are cut about once per thousand lines rather than on every add.
  if (m_view->count() > MaxLines + TrimSlack)
    m_view->model()->removeRows(0, m_view->count() - MaxLines);
  if (!m_scrollPending) {
    // One scroll for a burst of lines, once the event loop turns.
    m_scrollPending = true;
    // With the page as context, the queued call is dropped if the page is destroyed first; the
    // flag makes a burst of AddLog calls share one scroll.
    QTimer::singleShot(0, this, [this] {
      m_scrollPending = false;
      m_view->scrollToBottom();
    });
  }
}

// Only the shown rows are cleared; the log file keeps what it holds.
void TPageLog::ClearLog() { m_view->clear(); }

int TPageLog::LineCount() const { return m_view->count(); }

QString TPageLog::LineText(int row) const {
  const QListWidgetItem* item = m_view->item(row);
  // A row outside the list gives an empty string.
  return item ? item->text() : QString();
}

TLogKind TPageLog::LineKind(int row) const {
  const QListWidgetItem* item = m_view->item(row);
  // A row outside the list reads as None.
  return item ? TLogKind(item->data(Qt::UserRole).toInt()) : TLogKind::None;
}

void TPageLog::SetLogFile(const QString& fileName) {
  if (m_logFile.isOpen()) m_logFile.close();
  // The previous file is closed first, so an empty name simply stops saving.
  if (fileName.isEmpty()) return;
  m_logFile.setFileName(fileName);
  if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
    m_logFile.setFileName(QString());
}
