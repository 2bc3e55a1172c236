/*
 * Supplies the Help menu's texts and dialogs. Credits are built in; the history and tips come from
 * files in the data folder, read with a size cap, and fall back to a translated sentence when
 * absent. ShowText opens a modeless read-only viewer that deletes itself on close. The tip dialog
 * cycles through the tips and writes the last shown index and the startup choice to the settings
 * store as they change.
 */
#include "app/ShellDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Version.h"
#include "platform/Folders.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

namespace {

QString ReadDataText(const QString& name) {
  QFile file(Folders::DataFolder() + name);
  // A missing or unreadable file yields an empty string, which HistoryText replaces with a
  // sentence and Tips turns into an empty list.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  // A text to read, not a file to trust: at most 256 KiB of it.
  return QString::fromUtf8(file.read(256 * 1024));
}

}  // namespace

namespace ShellDialogs {

QString CreditsText() {
  return QStringLiteral(CORVIDA_PRODUCT_NAME) + QStringLiteral(" v") +
         QStringLiteral(CORVIDA_VERSION) + QStringLiteral("\n\n") +
         Tr(QStringLiteral("Corvida is a front end to these programs and libraries:")) +
         QStringLiteral(
             "\n\n"
             "  VCDImager (GNU GPL): analysis, description and image of the discs\n"
             "  cdrdao (GNU GPL): writing and reading the discs\n"
             "  mjpegtools (GNU GPL): MPEG stills and encoding\n"
             "  Qt 6 (GNU LGPL): the window and the core\n"
             "  libmpv (GNU LGPL): playing the videos and the sounds\n"
             "  zlib (zlib licence): compressed data\n");
}

QString HistoryText() {
  const QString text = ReadDataText(QStringLiteral("History.txt"));
  return text.isEmpty() ? Tr(QStringLiteral("The history of changes is not installed.")) : text;
}

QStringList Tips() {
  QStringList tips;
  // One tip per line; trimming also strips leftover carriage returns and indentation.
  for (const QString& line : ReadDataText(QStringLiteral("Tips.txt")).split(QLatin1Char('\n'))) {
    const QString tip = line.trimmed();
    if (!tip.isEmpty() && !tip.startsWith(QLatin1Char('#'))) tips << tip;
  }
  return tips;
}

void ShowText(QWidget* parent, const QString& objectName, const QString& title,
              const QString& text) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(objectName);
  // Shown modeless, so the dialog owns its lifetime and deletes itself when closed; callers keep
  // no pointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  auto* view = new QPlainTextEdit(text, dialog);
  view->setReadOnly(true);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog->resize(560, 380);
  dialog->show();
}

}  // namespace ShellDialogs

TDlgTipOfTheDay::TDlgTipOfTheDay(TSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_tips(ShellDialogs::Tips()) {
  setObjectName(QStringLiteral("DlgTipOfTheDay"));
  setWindowTitle(Tr(QStringLiteral("Tip of the Day")));
  auto* layout = new QVBoxLayout(this);
  m_tip = new QLabel(this);
  m_tip->setObjectName(QStringLiteral("LabelTip"));
  m_tip->setWordWrap(true);
  m_tip->setMinimumSize(380, 110);
  m_tip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  layout->addWidget(m_tip, 1);
  auto* row = new QHBoxLayout;
  m_atStartup = new QCheckBox(Tr(QStringLiteral("Show tips at startup")), this);
  m_atStartup->setObjectName(QStringLiteral("CheckBoxShowTips"));
  m_atStartup->setChecked(settings.GetBool(QStringLiteral("ShowTipsAtStartup")));
  auto* next = new QPushButton(Tr(QStringLiteral("Next tip")), this);
  next->setObjectName(QStringLiteral("ButtonNextTip"));
  auto* close = new QPushButton(Tr(QStringLiteral("Close")), this);
  close->setDefault(true);
  row->addWidget(m_atStartup, 1);
  row->addWidget(next);
  row->addWidget(close);
  layout->addLayout(row);
  connect(next, &QPushButton::clicked, this, &TDlgTipOfTheDay::ShowNextTip);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Each toggle writes through at once, so the choice holds however the dialog is closed.
  connect(m_atStartup, &QCheckBox::toggled, this,
          [this](bool on) { m_settings.SetValue(QStringLiteral("ShowTipsAtStartup"), on); });
  // Each construction advances the tip, so every opening shows the one after the last shown.
  ShowNextTip();
}

void TDlgTipOfTheDay::RegisterDefaults(TSettings& settings) {
  settings.Declare(QStringLiteral("ShowTipsAtStartup"), TSettingType::stBoolean,
                   TSettingStorage::ssIniFile, true);
  settings.Declare(QStringLiteral("CurrentTipNumber"), TSettingType::stInteger,
                   TSettingStorage::ssIniFile, -1);
}

void TDlgTipOfTheDay::ShowNextTip() {
  if (m_tips.isEmpty()) {
    m_tip->setText(Tr(QStringLiteral("No tips are installed.")));
    return;
  }
  // The stored index is clamped to at least -1, stepped by one and wrapped: with 5 tips, stored 4
  // gives 0, stored -7 gives 0, and 9, left from a longer file, gives 10 % 5 = 0.
  const int number =
      (qMax(-1, m_settings.GetInt(QStringLiteral("CurrentTipNumber"))) + 1) % int(m_tips.size());
  // Stored before display so the next opening continues from here.
  m_settings.SetValue(QStringLiteral("CurrentTipNumber"), number);
  m_tip->setText(m_tips.at(number));
}

QString TDlgTipOfTheDay::TipText() const { return m_tip->text(); }
