/*
 * Edits the playback-control settings of one selection at a time. The selection combo picks the
 * current selection, and Refresh copies its loop count, wait, timeout, key reactivity, four links
 * and numeric-key settings into the controls. Each control's handler writes one value back through
 * a setter and ends in Edited, which emits ProjectChanged and refreshes again. m_updating is set
 * for the whole of Refresh, so signals the controls fire while being filled are not taken as
 * edits. Three selection list models feed the combos; PageHide deactivates them and PageShow
 * reactivates and resyncs them.
 */
#include "pages/PageNavigation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "base/Translate.h"
#include "base/UserInterface.h"
#include "chapters/NavigationMap.h"
#include "chapters/SelectionModels.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "pages/NavigationMapView.h"
#include "pages/SelectionHelpersDialog.h"

using SelectionHelpers::ApplyField;

namespace {

// Reads the selection pointer stored under SelectionRole in the combo's current row. Returns null
// when the combo has no current row, which is how Refresh leaves the disabled timeout and link
// combos.
TPbcSelection* SelectionAt(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return nullptr;
  return static_cast<TPbcSelection*>(
      combo->currentData(TSelectionListModel::SelectionRole).value<void*>());
}

// The key table's "Play" cells take a name from the key pick list.
class TKeyDelegate : public QStyledItemDelegate {
 public:
  // The keys model is only borrowed, to fill each new editor with its PickList; the delegate does
  // not own it.
  TKeyDelegate(TNumericKeysModel* model, QObject* parent)
      : QStyledItemDelegate(parent), m_model(model) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->addItems(m_model->PickList());
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    // When the cell's text is not in the pick list, findText gives -1 and max turns it into 0, so
    // the editor opens on the first entry rather than on nothing.
    combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    // Writes back the chosen name as plain text into the edited cell of the model.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  TNumericKeysModel* m_model;
};

}  // namespace

TPageNavigation::TPageNavigation(TMpegFiles& files, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_files(files) {
  setObjectName(QStringLiteral("PageNavigation"));
  // The three list models differ only in their targets: none for the selection combo, all for the
  // four link combos, and without disabled ones for the timeout combo.
  m_selectionModel = new TSelectionListModel(files, TSelectionListModel::Targets::None, this);
  m_targetModel = new TSelectionListModel(files, TSelectionListModel::Targets::All, this);
  m_timeoutModel =
      new TSelectionListModel(files, TSelectionListModel::Targets::WithoutDisabled, this);
  m_keysModel = new TNumericKeysModel(files, this);
  m_helpers = new TPerformOnSelectionsDialog(files, this);

  auto* top = new QVBoxLayout(this);
  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("LabelNavigationTitle"));
  SetCaption(title,
             QStringLiteral(
                 "  Customization of the \"Playback control\" interactivity assigned by default"));
  top->addWidget(title);
  auto* selectionRow = new QHBoxLayout;
  m_selections = new QComboBox(this);
  m_selections->setObjectName(QStringLiteral("ComboBoxFilesNavigation"));
  m_selections->setModel(m_selectionModel);
  m_reset = new QPushButton(this);
  m_reset->setObjectName(QStringLiteral("ButtonResetSelectionToDefault"));
  SetCaption(m_reset, QStringLiteral("Reset"));
  m_resetMany = new QPushButton(QStringLiteral("..."), this);
  m_resetMany->setObjectName(QStringLiteral("ButtonResetSelections"));
  auto* mapButton = new QPushButton(this);
  mapButton->setObjectName(QStringLiteral("ButtonNavigationMap"));
  SetCaption(mapButton, QStringLiteral("Navigation map..."));
  selectionRow->addWidget(m_selections, 1);
  selectionRow->addWidget(m_reset);
  selectionRow->addWidget(m_resetMany);
  selectionRow->addWidget(mapButton);
  top->addLayout(selectionRow);

  auto* body = new QHBoxLayout;
  top->addLayout(body, 1);
  auto* left = new QVBoxLayout;
  body->addLayout(left, 1);
  // Makes a narrow "..." button and records it with its field in m_applyButtons, so Translate can
  // set its tooltip and Refresh can enable it per field. A click goes to ApplyClicked with that
  // field.
  const auto applyButton = [this](const QString& name, ApplyField field) {
    auto* b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(name);
    b->setMaximumWidth(30);
    m_applyButtons << qMakePair(b, field);
    connect(b, &QPushButton::clicked, this, [this, field] { ApplyClicked(field); });
    return b;
  };

  // Play item.
  auto* play = new QGroupBox(this);
  play->setObjectName(QStringLiteral("GroupBoxPlayItem"));
  SetCaption(play, QStringLiteral("Play Item"));
  auto* playGrid = new QGridLayout(play);
  m_playOnce = new QRadioButton(play);
  m_playOnce->setObjectName(QStringLiteral("RadioButtonNavigationPlayOnce"));
  SetCaption(m_playOnce, QStringLiteral("Play once"));
  m_playTimes = new QRadioButton(play);
  m_playTimes->setObjectName(QStringLiteral("RadioButtonNavigationPlay"));
  SetCaption(m_playTimes, QStringLiteral("Play"));
  m_playSpin = new QSpinBox(play);
  m_playSpin->setObjectName(QStringLiteral("ImprovedSpinEditNavigationPlay"));
  // The range starts at 2 because a loop count of 1 is "Play once" and 0 is "Play forever"; the
  // spin counts only while "Play" is ticked.
  m_playSpin->setRange(2, 65534);
  m_playForever = new QRadioButton(play);
  m_playForever->setObjectName(QStringLiteral("RadioButtonNavigationPlayForever"));
  SetCaption(m_playForever, QStringLiteral("Play forever"));
  playGrid->addWidget(m_playOnce, 0, 0);
  playGrid->addWidget(m_playTimes, 1, 0);
  playGrid->addWidget(m_playSpin, 1, 1);
  playGrid->addWidget(new QLabel(Tr(QStringLiteral("times")), play), 1, 2);
  playGrid->addWidget(m_playForever, 2, 0);
  playGrid->addWidget(applyButton(QStringLiteral("ButtonAllPlay"), ApplyField::Play), 0, 3);

  m_waitInfinite = new QRadioButton(play);
  m_waitInfinite->setObjectName(QStringLiteral("RadioButtonNavigationWaitInfinite"));
  SetCaption(m_waitInfinite, QStringLiteral("Wait infinite"));
  m_waitSeconds = new QRadioButton(play);
  m_waitSeconds->setObjectName(QStringLiteral("RadioButtonNavigationWait"));
  SetCaption(m_waitSeconds, QStringLiteral("Wait "));
  m_waitSpin = new QSpinBox(play);
  m_waitSpin->setObjectName(QStringLiteral("ImprovedSpinEditNavigationWait"));
  // A value of -1 is never shown here; infinite waiting is the m_waitInfinite button, which
  // SetWait receives as -1.
  m_waitSpin->setRange(0, 65534);
  m_timeout = new QComboBox(play);
  m_timeout->setObjectName(QStringLiteral("ComboBoxNavigationTimeout"));
  m_timeout->setModel(m_timeoutModel);
  // Play and wait share one box: each pair of choices is a group of its own.
  auto* playGroup = new QButtonGroup(this);
  playGroup->addButton(m_playOnce);
  playGroup->addButton(m_playTimes);
  playGroup->addButton(m_playForever);
  auto* waitGroup = new QButtonGroup(this);
  waitGroup->addButton(m_waitInfinite);
  waitGroup->addButton(m_waitSeconds);
  auto* thenLabel = new QLabel(Tr(QStringLiteral("then on timeout")), play);
  auto* secondsLabel = new QLabel(Tr(QStringLiteral("seconds")), play);
  playGrid->addWidget(m_waitInfinite, 3, 0);
  playGrid->addWidget(m_waitSeconds, 4, 0);
  playGrid->addWidget(m_waitSpin, 4, 1);
  playGrid->addWidget(secondsLabel, 4, 2);
  playGrid->addWidget(applyButton(QStringLiteral("ButtonAllWait"), ApplyField::Wait), 3, 3);
  playGrid->addWidget(thenLabel, 5, 0);
  playGrid->addWidget(m_timeout, 5, 1, 1, 2);
  playGrid->addWidget(applyButton(QStringLiteral("ButtonThenTimeout"), ApplyField::Timeout), 5, 3);
  // Refresh enables or disables these five widgets together; they go off when the item plays
  // forever.
  m_waitGroup = {m_waitInfinite, m_waitSeconds, m_waitSpin, thenLabel, secondsLabel};
  left->addWidget(play);

  auto* reactivity = new QGroupBox(this);
  reactivity->setObjectName(QStringLiteral("GroupBoxReactivity"));
  SetCaption(reactivity, QStringLiteral("Key pressed interaction"));
  auto* reactGrid = new QGridLayout(reactivity);
  m_immediate = new QRadioButton(reactivity);
  m_immediate->setObjectName(QStringLiteral("RadioButtonNavigationReactivityImmediate"));
  SetCaption(m_immediate, QStringLiteral("Immediate"));
  m_delayed = new QRadioButton(reactivity);
  m_delayed->setObjectName(QStringLiteral("RadioButtonNavigationReactivityDelayed"));
  SetCaption(m_delayed, QStringLiteral("Delayed to the end of the play item"));
  reactGrid->addWidget(m_immediate, 0, 0);
  reactGrid->addWidget(m_delayed, 1, 0);
  reactGrid->addWidget(applyButton(QStringLiteral("ButtonAllReactivity"), ApplyField::Reactivity),
                       0, 1);
  // These four arrays run in parallel in Link order (Previous, Next, Return, Default). The cast of
  // i to Link below, LinkCombo and the ternaries in Refresh all depend on this order.
  const char* linkNames[] = {"ComboBoxNavigationPrevious", "ComboBoxNavigationNext",
                             "ComboBoxNavigationReturn", "ComboBoxNavigationDefault"};
  const char* linkCaptions[] = {"Previous", "Next", "Return", "Default"};
  const char* applyNames[] = {"ButtonAllPrevious", "ButtonAllNext", "ButtonAllReturn",
                              "ButtonAllDefault"};
  const ApplyField fields[] = {ApplyField::Previous, ApplyField::Next, ApplyField::Return,
                               ApplyField::Default};
  for (int i = 0; i < 4; ++i) {
    m_links[i] = new QComboBox(reactivity);
    m_links[i]->setObjectName(QString::fromLatin1(linkNames[i]));
    m_links[i]->setModel(m_targetModel);
    reactGrid->addWidget(new QLabel(Tr(QString::fromLatin1(linkCaptions[i])), reactivity), 2 + i,
                         0);
    reactGrid->addWidget(m_links[i], 2 + i, 1);
    reactGrid->addWidget(applyButton(QString::fromLatin1(applyNames[i]), fields[i]), 2 + i, 2);
    const Link link = static_cast<Link>(i);
    // SetLink does not check m_updating itself, so the guard has to be here.
    connect(m_links[i], &QComboBox::activated, this, [this, link, i] {
      if (!m_updating) SetLink(link, SelectionAt(m_links[i]));
    });
  }
  reactGrid->setColumnStretch(1, 1);
  playGrid->setColumnStretch(1, 1);
  left->addWidget(reactivity);
  left->addStretch();

  // Numeric keys.
  auto* keys = new QVBoxLayout;
  body->addLayout(keys, 1);
  auto* keysRow = new QHBoxLayout;
  m_useKeys = new QCheckBox(this);
  m_useKeys->setObjectName(QStringLiteral("CheckBoxNavigationUseNumeric"));
  SetCaption(m_useKeys, QStringLiteral("Use numeric keys"));
  keysRow->addWidget(m_useKeys);
  keysRow->addWidget(applyButton(QStringLiteral("ButtonAllNumericKeys"), ApplyField::NumericKeys));
  keys->addLayout(keysRow);
  m_overwrite = new QCheckBox(this);
  m_overwrite->setObjectName(QStringLiteral("CheckBoxOverwriteDefaultNumeric"));
  SetCaption(m_overwrite, QStringLiteral("Overwrite this default assignment"));
  keys->addWidget(m_overwrite);
  m_keysView = new QTableView(this);
  m_keysView->setObjectName(QStringLiteral("ValueListEditorNavigationNumericKeys"));
  m_keysView->setModel(m_keysModel);
  // Only column 1, the "Play" cells, gets the pick-list editor; column 0 is kept narrow.
  m_keysView->setItemDelegateForColumn(1, new TKeyDelegate(m_keysModel, m_keysView));
  m_keysView->verticalHeader()->hide();
  m_keysView->horizontalHeader()->setStretchLastSection(true);
  m_keysView->setColumnWidth(0, 40);
  keys->addWidget(m_keysView, 1);

  // currentIndexChanged also fires on setCurrentIndex calls from Choose, PageShow and the
  // model-reset handler; the guard keeps it from re-entering a running Refresh.
  connect(m_selections, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_updating) Refresh();
  });
  // The three play buttons map to loop counts: once is 1, forever is 0, and "Play" takes the
  // spin's value.
  connect(m_playOnce, &QRadioButton::clicked, this, [this] { SetPlay(1); });
  connect(m_playForever, &QRadioButton::clicked, this, [this] { SetPlay(0); });
  connect(m_playTimes, &QRadioButton::clicked, this, [this] { SetPlay(m_playSpin->value()); });
  // valueChanged also fires when Refresh sets the spin. The value is only a loop count while
  // "Play" is ticked; otherwise it is ignored.
  connect(m_playSpin, &QSpinBox::valueChanged, this, [this](int n) {
    if (!m_updating && m_playTimes->isChecked()) SetPlay(n);
  });
  connect(m_waitInfinite, &QRadioButton::clicked, this, [this] { SetWait(-1); });
  connect(m_waitSeconds, &QRadioButton::clicked, this, [this] { SetWait(m_waitSpin->value()); });
  // Same pattern as the play spin: the seconds count only while "Wait" with a number of seconds is
  // ticked.
  connect(m_waitSpin, &QSpinBox::valueChanged, this, [this](int n) {
    if (!m_updating && m_waitSeconds->isChecked()) SetWait(n);
  });
  // A timeout target only applies after a finite wait, so picks made with "Wait infinite" ticked
  // are ignored.
  connect(m_timeout, &QComboBox::activated, this, [this] {
    if (!m_updating && m_waitSeconds->isChecked()) SetTimeout(SelectionAt(m_timeout));
  });
  connect(m_immediate, &QRadioButton::clicked, this, [this] { SetImmediate(true); });
  connect(m_delayed, &QRadioButton::clicked, this, [this] { SetImmediate(false); });
  connect(m_useKeys, &QCheckBox::clicked, this, [this](bool on) { SetUseNumericKeys(on); });
  connect(m_overwrite, &QCheckBox::clicked, this, [this](bool on) { SetOverwriteKeys(on); });
  connect(m_keysModel, &TNumericKeysModel::keyEdited, this, [this] { Edited(); });
  connect(m_reset, &QPushButton::clicked, this, [this] {
    TPbcSelection* s = Current();
    if (!s) return;
    const TMsgButton answer =
        UserInterface().Ask(TMsgKind::Confirmation,
                            QStringLiteral("\r") + Tr(QStringLiteral("Please confirm...")) +
                                QStringLiteral("       \r"),
                            TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Cancel);
    if (answer == TMsgButton::Ok) ResetSelections({s});
    // Asked is changed, whatever the answer.
    emit ProjectChanged();
    Refresh();
  });
  connect(m_resetMany, &QPushButton::clicked, this, [this] {
    const QList<TPbcSelection*> chosen =
        m_helpers->Ask(QStringLiteral("Reset actions to defaults for"), nullptr, true);
    if (!chosen.isEmpty()) ResetSelections(chosen);
  });
  connect(mapButton, &QPushButton::clicked, this, &TPageNavigation::ShowMap);
  // Refills the controls when the files refresh their links, except during a Refresh or while the
  // page is hidden; PageShow catches up later.
  connect(&files, &TMpegFiles::LinksRefreshed, this, [this] {
    if (!m_updating && !IsHiddenPage()) Refresh();
  });
  // After a reset the combo can be left with no current row. The first row is then chosen, so a
  // non-empty list always has a current selection.
  connect(m_selectionModel, &QAbstractItemModel::modelReset, this, [this] {
    if (m_selections->currentIndex() < 0 && m_selections->count() > 0)
      m_selections->setCurrentIndex(0);
  });
  // Fills captions and controls once before PageHide deactivates the models.
  Translate();
  Refresh();
  // The page starts hidden.
  PageHide();
}

// Casts the Link value to an index into m_links, so it relies on the enum's order matching the
// construction arrays.
QComboBox* TPageNavigation::LinkCombo(Link link) const { return m_links[static_cast<int>(link)]; }

void TPageNavigation::Translate() {
  TCorvidaTabbedForm::Translate();
  for (const auto& [button, field] : m_applyButtons)
    button->setToolTip(Tr(
        QStringLiteral("Allows you to select the items to which you will also apply this choice")));
  const QString overwriteHint =
      Tr(QStringLiteral("If you overwrite this default assignment, Corvida will not update it "
                        "anymore.^...so be careful if you add some chapters or sequences later."));
  // Only the Previous, Next and timeout combos get the overwrite hint; Return and Default do not.
  for (QWidget* w : {static_cast<QWidget*>(m_links[0]), static_cast<QWidget*>(m_links[1]),
                     static_cast<QWidget*>(m_timeout)})
    w->setToolTip(overwriteHint);
  m_overwrite->setToolTip(Tr(QStringLiteral(
      "If you overwrite this default numeric keys assignment, Corvida will not fill/update it "
      "anymore.^...so be careful if you add some chapters to this sequence later.")));
  m_reset->setToolTip(Tr(QStringLiteral("Reset actions to defaults for this item")));
  m_resetMany->setToolTip(Tr(QStringLiteral(
      "Allows you to select the items to which you will reset actions to defaults")));
}

// Models that were inactive while hidden are switched back on. The selection model is resynced
// before the first row is picked, and Refresh then reads the current selection.
void TPageNavigation::PageShow() {
  for (TSelectionListModel* model : {m_selectionModel, m_targetModel, m_timeoutModel})
    model->SetActive(true);
  m_selectionModel->Sync();
  if (m_selections->currentIndex() < 0 && m_selections->count() > 0)
    m_selections->setCurrentIndex(0);
  Refresh();
}

void TPageNavigation::PageHide() {
  // Hidden, the page does not follow every change of the chapters: it catches up when shown.
  for (TSelectionListModel* model : {m_selectionModel, m_targetModel, m_timeoutModel})
    model->SetActive(false);
}

void TPageNavigation::ResetPage() { Refresh(); }

// Null when the selection combo is empty or has no current row; every setter below checks for
// this.
TPbcSelection* TPageNavigation::Current() const { return SelectionAt(m_selections); }

// Returns false, leaving the page unchanged, when the model has no row for the selection. Refresh
// is called explicitly because setCurrentIndex emits nothing when the row is already current.
bool TPageNavigation::Choose(const TPbcSelection* selection) {
  const int row = m_selectionModel->RowOf(selection);
  if (row < 0) return false;
  m_selections->setCurrentIndex(row);
  Refresh();
  return true;
}

// Marks automatic values. When automatic and enabled, the text is italic and the background is the
// application's AlternateBase made darker by factor 105. In every other case both colours go back
// to the application defaults, so a control that stops being automatic loses the marking.
void TPageNavigation::SetLook(QWidget* control, bool automatic, bool enabled) {
  QFont font = control->font();
  font.setItalic(automatic && enabled);
  control->setFont(font);
  QPalette palette = control->palette();
  const QPalette base = QApplication::palette();
  QColor ground = base.color(QPalette::Base);
  if (automatic && enabled) ground = base.color(QPalette::AlternateBase).darker(105);
  palette.setColor(QPalette::Base, ground);
  palette.setColor(QPalette::Button, automatic && enabled ? ground : base.color(QPalette::Button));
  control->setPalette(palette);
  control->setEnabled(enabled);
}

// m_updating stays true from here to the last line, with no early return in between. This way the
// setChecked, setValue and setCurrentIndex calls below never write back into the selection.
void TPageNavigation::Refresh() {
  m_updating = true;
  TPbcSelection* s = Current();
  const bool active = s != nullptr;
  // Segments can only play once with immediate reactivity: the repeat, forever, spin and delayed
  // controls and the Play and Reactivity apply buttons are disabled for them.
  const bool segment = active && s->Kind() == SelectionKind::Segment;
  m_selections->setEnabled(m_selections->count() > 0);
  m_reset->setEnabled(active);
  m_resetMany->setEnabled(active);

  m_playOnce->setEnabled(active);
  m_playTimes->setEnabled(active && !segment);
  m_playForever->setEnabled(active && !segment);
  m_playSpin->setEnabled(active && !segment);
  // Loop count 0 ticks "Play forever", 1 ticks "Play once", and any other value ticks "Play" and
  // shows the count. For example, a count of 3 shows "Play" with 3 in the spin. With no selection,
  // the spin is reset to its minimum of 2.
  if (!active) {
    m_playOnce->setChecked(true);
    m_playSpin->setValue(2);
  } else if (s->LoopCount() == 0) {
    m_playForever->setChecked(true);
  } else if (s->LoopCount() == 1) {
    m_playOnce->setChecked(true);
  } else {
    m_playTimes->setChecked(true);
    m_playSpin->setValue(s->LoopCount());
  }

  // Waiting only applies when playback ends, so a loop count of 0 disables the wait group. In that
  // state the controls show DefaultWait with "Wait infinite" ticked, without touching the
  // selection.
  const bool waitEnabled = active && s->LoopCount() != 0;
  for (QWidget* w : m_waitGroup) w->setEnabled(waitEnabled);
  if (waitEnabled) {
    if (s->Wait() < 0) {
      m_waitInfinite->setChecked(true);
    } else {
      m_waitSeconds->setChecked(true);
      m_waitSpin->setValue(s->Wait());
    }
    SetLook(m_waitSpin, s->WaitIsAuto(), true);
  } else {
    m_waitSpin->setValue(TPbcSelection::DefaultWait());
    m_waitInfinite->setChecked(true);
    SetLook(m_waitSpin, false, false);
  }
  // The timeout combo is live only for a finite wait. Otherwise it shows no row (-1), and it also
  // shows none when RowOf does not find the target.
  const bool timeoutEnabled = waitEnabled && m_waitSeconds->isChecked();
  m_timeout->setCurrentIndex(timeoutEnabled ? m_timeoutModel->RowOf(s->Timeout()) : -1);
  SetLook(m_timeout, timeoutEnabled && s->TimeoutIsAuto(), timeoutEnabled);

  m_immediate->setEnabled(active);
  m_delayed->setEnabled(active && !segment);
  if (!active || s->LoopImmediate())
    m_immediate->setChecked(true);
  else
    m_delayed->setChecked(true);

  // With no selection, each link combo is cleared and plain. Otherwise it shows the target's row,
  // falling back to row 0 when RowOf returns -1 for the target.
  for (int i = 0; i < 4; ++i) {
    if (!active) {
      m_links[i]->setCurrentIndex(-1);
      SetLook(m_links[i], false, false);
      continue;
    }
    const TPbcSelection* target = i == 0   ? s->Prev()
                                  : i == 1 ? s->Next()
                                  : i == 2 ? s->Return()
                                           : s->Default();
    const bool isAuto = i == 0   ? s->PrevIsAuto()
                        : i == 1 ? s->NextIsAuto()
                        : i == 2 ? s->ReturnIsAuto()
                                 : s->DefaultIsAuto();
    const int row = m_targetModel->RowOf(target);
    m_links[i]->setCurrentIndex(row >= 0 ? row : 0);
    SetLook(m_links[i], isAuto, true);
  }

  // The overwrite box and the key table need numeric keys enabled; the table is editable only in
  // custom mode. When keys are off, the keys model is given null instead of the selection.
  m_useKeys->setEnabled(active);
  m_useKeys->setChecked(active && s->IsKeysEnabled());
  const bool keysEnabled = active && s->IsKeysEnabled();
  m_overwrite->setEnabled(keysEnabled);
  m_overwrite->setChecked(keysEnabled && s->IsKeysCustom());
  m_keysModel->SetSelection(keysEnabled ? s : nullptr);
  SetLook(m_keysView, keysEnabled && s->IsKeysAuto(), keysEnabled);
  m_keysView->setEditTriggers(keysEnabled && s->IsKeysCustom() ? QAbstractItemView::AllEditTriggers
                                                               : QAbstractItemView::NoEditTriggers);

  // The apply buttons follow their controls: Wait uses waitEnabled, Timeout uses timeoutEnabled,
  // Play and Reactivity are off for segments, and the rest are on whenever a selection is current.
  for (const auto& [button, field] : m_applyButtons) {
    bool enabled = active;
    if (field == ApplyField::Wait) enabled = waitEnabled;
    if (field == ApplyField::Timeout) enabled = timeoutEnabled;
    if (field == ApplyField::Play || field == ApplyField::Reactivity) enabled = active && !segment;
    button->setEnabled(enabled);
  }
  m_updating = false;
}

// Every completed edit ends here. It emits ProjectChanged and then refreshes, so the automatic
// marking and dependent enables follow the new value.
void TPageNavigation::Edited() {
  emit ProjectChanged();
  Refresh();
}

void TPageNavigation::SetPlay(int loopCount) {
  TPbcSelection* s = Current();
  if (m_updating || !s) return;
  s->SetLoopCount(loopCount);
  Edited();
}

void TPageNavigation::SetWait(int seconds) {
  TPbcSelection* s = Current();
  if (m_updating || !s) return;
  // SetWait is called for a changed value, or for the same value while the wait is still
  // automatic. Edited runs in every case that gets past the guard.
  if (s->Wait() != seconds || s->WaitIsAuto()) s->SetWait(seconds);
  Edited();
}

void TPageNavigation::SetTimeout(TPbcSelection* target) {
  TPbcSelection* s = Current();
  // A null target, as from an empty timeout combo, changes nothing and emits nothing.
  if (m_updating || !s || !target) return;
  s->SetTimeout(target);
  Edited();
}

void TPageNavigation::SetImmediate(bool immediate) {
  TPbcSelection* s = Current();
  if (m_updating || !s) return;
  s->SetLoopImmediate(immediate);
  Edited();
}

// Unlike the other setters, this has no m_updating check; its only caller, the combo lambda, does
// it.
void TPageNavigation::SetLink(Link link, TPbcSelection* target) {
  TPbcSelection* s = Current();
  if (!s || !target) return;
  switch (link) {
    case Link::Previous: s->SetPrev(target); break;
    case Link::Next: s->SetNext(target); break;
    case Link::Return: s->SetReturn(target); break;
    case Link::Default: s->SetDefault(target); break;
  }
  Edited();
}

void TPageNavigation::SetUseNumericKeys(bool use) {
  TPbcSelection* s = Current();
  if (m_updating || !s) return;
  // Ticking moves None to Auto and unticking moves any mode to None; a Custom mode stays Custom
  // when ticked again.
  if (use && s->NumericKeysMode() == NumericKeysMode::None)
    s->SetNumericKeysMode(NumericKeysMode::Auto);
  if (!use && s->NumericKeysMode() != NumericKeysMode::None)
    s->SetNumericKeysMode(NumericKeysMode::None);
  Edited();
}

void TPageNavigation::SetOverwriteKeys(bool custom) {
  TPbcSelection* s = Current();
  if (m_updating || !s) return;
  // Unticking only demotes Custom to Auto; it never switches numeric keys off.
  if (custom)
    s->SetNumericKeysMode(NumericKeysMode::Custom);
  else if (s->IsKeysCustom())
    s->SetNumericKeysMode(NumericKeysMode::Auto);
  Edited();
}

void TPageNavigation::ApplyClicked(ApplyField field) {
  TPbcSelection* s = Current();
  if (!s) return;
  const TPbcSelection* preselect = nullptr;
  // For a non-segment selection whose item has at least two entry points, the first entry point's
  // selection is offered preselected in the dialog.
  if (s->Kind() != SelectionKind::Segment && s->Item() && s->Item()->EntryPoints()->Count() >= 2)
    preselect = s->Item()->EntryPoints()->Selection(0);
  const QList<TPbcSelection*> chosen = m_helpers->Ask(QStringLiteral("Also apply to"), preselect,
                                                      !SelectionHelpers::ExcludesSegments(field));
  if (!chosen.isEmpty()) ApplyTo(field, chosen);
}

void TPageNavigation::ApplyTo(ApplyField field, const QList<TPbcSelection*>& targets) {
  TPbcSelection* s = Current();
  // Copies the chosen field from the current selection into each target; an empty choice returns
  // before Edited.
  if (!s || targets.isEmpty()) return;
  SelectionHelpers::ApplyTo(*s, targets, field);
  Edited();
}

// Works on the given list alone and does not need a current selection. The single Reset button
// passes just the current one.
void TPageNavigation::ResetSelections(const QList<TPbcSelection*>& targets) {
  SelectionHelpers::ResetToDefaults(targets);
  Edited();
}

// Builds a fresh map from the files on each call and returns Export's result.
bool TPageNavigation::ExportMap(const QString& fileName) const {
  return NavigationMapDrawing::Export(BuildNavigationMap(m_files), fileName);
}

// The window is parented to the page and deleted on close. Its view shows the map as built when
// opened, while "Save as..." exports a map rebuilt at save time through ExportMap.
void TPageNavigation::ShowMap() {
  auto* window = new QWidget(this, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(Tr(QStringLiteral("Navigation map")));
  auto* layout = new QVBoxLayout(window);
  auto* scroll = new QScrollArea(window);
  auto* view = new TNavigationMapView;
  view->SetMap(BuildNavigationMap(m_files));
  scroll->setWidget(view);
  layout->addWidget(scroll, 1);
  auto* save = new QPushButton(Tr(QStringLiteral("Save as...")), window);
  layout->addWidget(save);
  connect(save, &QPushButton::clicked, window, [this, window] {
    const QString file = QFileDialog::getSaveFileName(window, Tr(QStringLiteral("Save as...")), {},
                                                      QStringLiteral("PNG (*.png);;SVG (*.svg)"));
    // A cancelled dialog returns an empty name, so nothing is exported; the result of ExportMap is
    // not used here.
    if (!file.isEmpty()) ExportMap(file);
  });
  window->resize(900, 600);
  window->show();
}
