/*
 * Shows the process-wide sound events as a checkable list with a file field, play, stop, browse
 * and clear buttons, plus a switch for all sounds. Edits go straight into SoundEvents(), and each
 * is copied to the store through StoreNow only for keys the store declares. RefreshList rebuilds
 * the rows from the events and RefreshStates sets the controls from the selected row. m_filling
 * marks changes made by the code itself, so ItemChanged reacts only to the user's ticks.
 */
#include "settings/PageSettingsSounds.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "base/UserInterface.h"
#include "platform/Folders.h"
#include "settings/Settings.h"
#include "settings/SoundItem.h"
#include "settings/Translate.h"

namespace {
// Holds the event's internal name apart from its shown text, so rows can be matched again after
// each rebuild.
constexpr int EventNameRole = Qt::UserRole + 1;
}

TPageSettingsSounds::TPageSettingsSounds(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsSounds"));
  auto* layout = new QVBoxLayout(this);
  m_enable = new QCheckBox(this);
  m_enable->setObjectName(QStringLiteral("CheckBoxEnableSounds"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("TSoundsListView"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_file = new QLineEdit(this);
  m_file->setObjectName(QStringLiteral("EditSoundFilename"));
  m_file->setReadOnly(true);
  // The play and stop buttons carry only standard icons; their tooltips name them.
  const QStyle* st = style();
  m_play = new QPushButton(st->standardIcon(QStyle::SP_MediaPlay), QString(), this);
  m_play->setObjectName(QStringLiteral("BitBtnPlay"));
  m_stop = new QPushButton(st->standardIcon(QStyle::SP_MediaStop), QString(), this);
  m_stop->setObjectName(QStringLiteral("BitBtnStop"));
  m_browse = new QPushButton(this);
  m_browse->setObjectName(QStringLiteral("ButtonLocationSound"));
  m_clear = new QPushButton(this);
  m_clear->setObjectName(QStringLiteral("ButtonClearSound"));
  m_silent = new QLabel(this);
  m_silent->setObjectName(QStringLiteral("LabelNoAudioOutput"));
  m_silent->setWordWrap(true);
  auto* row = new QHBoxLayout;
  row->addWidget(m_file, 1);
  row->addWidget(m_play);
  row->addWidget(m_stop);
  row->addWidget(m_browse);
  row->addWidget(m_clear);
  layout->addWidget(m_enable);
  layout->addWidget(m_list, 1);
  layout->addLayout(row);
  layout->addWidget(m_silent);
  SetCaption(m_enable, QStringLiteral("Enable sounds"));
  SetCaption(m_browse, QStringLiteral("Browse"));
  SetCaption(m_clear, QStringLiteral("Clear"));
  m_play->setToolTip(QStringLiteral("Play"));
  m_stop->setToolTip(QStringLiteral("Stop"));

  // Default chooser, filtered to .wav in either case; it returns empty when cancelled.
  BrowseFile = [this](const QString& start) {
    return QFileDialog::getOpenFileName(
        this, FormatS(Tr(QStringLiteral("Open a %s file")), QStringLiteral("WAV")), start,
        FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("WAV")) +
            QStringLiteral(" (*.wav *.WAV)"));
  };
  connect(m_enable, &QCheckBox::clicked, this, &TPageSettingsSounds::EnableClicked);
  // Each change of current row refreshes the file field and the buttons.
  connect(m_list, &QListWidget::currentRowChanged, this, [this] { RefreshStates(); });
  connect(m_list, &QListWidget::itemChanged, this, &TPageSettingsSounds::ItemChanged);
  // Focus goes back to the list so the keyboard keeps moving through the events.
  connect(m_play, &QPushButton::clicked, this, [this] {
    SoundEvents().PlayLoaded(SelectedEvent());
    m_list->setFocus();
  });
  connect(m_stop, &QPushButton::clicked, this, [this] {
    SoundEvents().Stop();
    m_list->setFocus();
  });
  // Clears the selected event's file, then rebuilds the rows and the field from the events.
  connect(m_clear, &QPushButton::clicked, this, [this] {
    SoundEvents().AssignFile(SelectedEvent(), QString());
    RefreshList();
    m_list->setFocus();
  });
  connect(m_browse, &QPushButton::clicked, this, &TPageSettingsSounds::BrowseClick);
  // Sets the translated tooltips and the text of the no-output label.
  Translate();
}

// The current item must also be selected: after clearSelection in EnableClicked the current item
// remains but counts as none.
QString TPageSettingsSounds::SelectedEvent() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item && item->isSelected() ? item->data(EventNameRole).toString() : QString();
}

// Matches the stored name, not the shown text; returns false and leaves the selection as it was
// when no row matches.
bool TPageSettingsSounds::SelectEvent(const QString& name) {
  for (int i = 0; i < m_list->count(); ++i) {
    if (m_list->item(i)->data(EventNameRole).toString() == name) {
      m_list->setCurrentRow(i);
      m_list->item(i)->setSelected(true);
      RefreshStates();
      return true;
    }
  }
  return false;
}

// The selection is remembered by name because clear() destroys the items; m_filling is set while
// building so setCheckState does not reach ItemChanged.
void TPageSettingsSounds::RefreshList() {
  const QString selected = SelectedEvent();
  const bool on = SoundEvents().Enabled();
  m_filling = true;
  m_list->clear();
  for (const TSoundItem& event : SoundEvents().Items()) {
    auto* item = new QListWidgetItem(
        event.DisplayedDescription.isEmpty() ? event.Description : event.DisplayedDescription,
        m_list);
    item->setData(EventNameRole, event.Name);
    if (on) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(event.UseIt ? Qt::Checked : Qt::Unchecked);
    } else {
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      // An empty check state value removes the checkbox from the row, so with sounds off no flag
      // is drawn.
      item->setData(Qt::CheckStateRole, QVariant());
    }
  }
  m_filling = false;
  // setChecked does not emit clicked, so this does not loop back into EnableClicked.
  m_enable->setChecked(on);
  m_list->setEnabled(on);
  if (!selected.isEmpty()) SelectEvent(selected);
  RefreshStates();
}

// Browse needs only a selected event; the field, Play, Stop and Clear also need a file name and
// sounds switched on. Example: a selected event with no file leaves only Browse enabled.
void TPageSettingsSounds::RefreshStates() {
  const QString name = SelectedEvent();
  const TSoundItem* event = name.isEmpty() ? nullptr : SoundEvents().Find(name);
  m_file->setText(event ? event->FileName : QString());
  m_browse->setEnabled(event != nullptr);
  const bool usable = !m_file->text().trimmed().isEmpty() && SoundEvents().Enabled();
  for (QWidget* w : {static_cast<QWidget*>(m_file), static_cast<QWidget*>(m_play),
                     static_cast<QWidget*>(m_stop), static_cast<QWidget*>(m_clear)})
    w->setEnabled(usable);
  m_silent->setVisible(!SoundEvents().OutputAvailable());
}

// Clearing the selection first leaves RefreshList nothing to reselect after the switch.
void TPageSettingsSounds::EnableClicked(bool on) {
  m_list->clearSelection();
  SoundEvents().SetEnabled(on);
  StoreNow(QStringLiteral("SoundsEnabled"), on);
  RefreshList();
}

void TPageSettingsSounds::ItemChanged(QListWidgetItem* item) {
  if (m_filling || !item) return;
  const QString name = item->data(EventNameRole).toString();
  SoundEvents().SetUseIt(name, item->checkState() == Qt::Checked);
  // The flag stays off for an event without a loaded sound: the row shows what holds.
  const TSoundItem* event = SoundEvents().Find(name);
  const Qt::CheckState state = event && event->UseIt ? Qt::Checked : Qt::Unchecked;
  if (item->checkState() != state) {
    m_filling = true;
    item->setCheckState(state);
    m_filling = false;
  }
  // A flag is stored only under a declared key of the form name plus "UseIt".
  if (event && m_store && m_store->Find(name + QStringLiteral("UseIt")))
    StoreNow(name + QStringLiteral("UseIt"), event->UseIt);
}

// The dialog starts in the folder of the event's current file if that file exists, else in the
// data "Sounds" folder if it is a directory, else in the last folder used. A choice that is not a
// file or has no .wav suffix gives an error message and changes nothing.
void TPageSettingsSounds::BrowseClick() {
  const QString name = SelectedEvent();
  const TSoundItem* event = SoundEvents().Find(name);
  if (!event) return;
  QString start = m_lastFolder;
  const QString sounds = Folders::DataSubFolder(QStringLiteral("Sounds"));
  if (QFileInfo::exists(event->FileName))
    start = QFileInfo(event->FileName).path();
  else if (QFileInfo(sounds).isDir())
    start = sounds;
  const QString chosen = BrowseFile ? BrowseFile(start) : QString();
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  if (!info.isFile() || info.suffix().toLower() != QLatin1String("wav")) {
    UserInterface().ShowMessage(
        TMsgKind::Error, QStringLiteral("\r") +
                             FormatS(Tr(QStringLiteral("%s is not a WAV file")), info.fileName()));
    return;
  }
  SoundEvents().AssignFile(name, chosen);
  // Kept for the next browse, used when neither the current file nor the Sounds folder is
  // available.
  m_lastFolder = info.path();
  if (m_store && m_store->Find(name + QStringLiteral("File")))
    StoreNow(name + QStringLiteral("File"), chosen);
  RefreshList();
}

// Rebuilds each time the page is shown, so changes made to the events elsewhere appear.
void TPageSettingsSounds::PageShow() { RefreshList(); }

void TPageSettingsSounds::Translate() {
  TSettingsPage::Translate();
  m_play->setToolTip(Tr(QStringLiteral("Play")));
  m_stop->setToolTip(Tr(QStringLiteral("Stop")));
  m_silent->setText(
      Tr(QStringLiteral("No audio output was found on this computer: the sounds are silent.")));
}

// The base reads the bound boxes; the rows are then rebuilt from the events, which this method
// does not read from the store.
void TPageSettingsSounds::ReadSettings() {
  TSettingsPage::ReadSettings();
  RefreshList();
}

void TPageSettingsSounds::WriteSettings() {
  TSettingsPage::WriteSettings();
  // The events write themselves only when the store declares "SoundsEnabled".
  if (m_store && m_store->Find(QStringLiteral("SoundsEnabled")))
    SoundEvents().WriteSettings(*m_store);
}
