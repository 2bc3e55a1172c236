/*
 * Builds the disc options page and two embedded panels, one for gaps and margins and one for CD-i
 * support, and all three write straight into one shared TDiscOptions. Each form follows the same
 * cycle. ShowOptions copies the options into the controls under the m_updating guard, so the
 * controls' change signals do not write back. The signal handlers store the edited field and emit
 * ProjectChanged. ReadSettings, WriteSettings and RegisterDefaults move values between the options
 * and GuiSettings. TPageOptions forwards the panels' ProjectChanged and calls their Show, Reset,
 * Register, Read, Write and Translate methods from its own. SetDiscState and ExpertModeChanged
 * decide which panels are visible and whether the next-volume boxes are enabled.
 */
#include "pages/PageOptions.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextStream>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "iso/CdiFiles.h"
#include "model/PbcSelection.h"
#include "platform/DiscoveryResults.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

namespace {

// While m_toast is on, this value is shown in the track pregap box and the box is locked. The
// options keep the user's own pregap (see GapsEdited and WriteSettings).
constexpr int ToastTrackPregap = 152;
// A new SVCD project updates the scan data offsets of its files unless the user said otherwise.
constexpr bool UpdateScanDataByDefault = true;
// Computed once when the file's statics are initialised. It is the application ID used while the
// default CD-i application is ticked, and the registered default of the ApplicationID setting.
const QString DefaultApplicationId = CdiFiles::ApplicationId();

// Builds a named spin box with an inclusive range and leaves placing it to the caller. The object
// name matters, because AddSpin and TPageOptionsGaps::Translate derive label names from it.
QSpinBox* MakeSpin(QWidget* parent, const QString& name, int minimum, int maximum, int digits) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(minimum, maximum);
  spin->setMinimumWidth(70);
  Q_UNUSED(digits);
  return spin;
}

QLabel* MakeLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

QCheckBox* MakeBox(QWidget* parent, const QString& name) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  return box;
}

// Translates first and only then turns each '^' into a line break, so the translation key keeps
// its '^' markers. For example, "A^B" comes out as "A", a newline, then "B".
QString Hint(const QString& english) {
  QString text = Tr(english);
  text.replace(QLatin1Char('^'), QLatin1Char('\n'));
  return text;
}

// The registered default of a setting; before the pages registered theirs (the window
// resets its expert options while it is being built), the new project's value.
QVariant DefaultOf(const char* name, const QVariant& fallback) {
  // Find decides between the two. For example, ResetCustomizeGaps called before RegisterDefaults
  // falls back to TGapSettings{}.CustomizeGaps.
  const TSettings& s = GuiSettings();
  return s.Find(QLatin1String(name)) ? s.GetDefault(QLatin1String(name)) : fallback;
}

// Each setting declared here is stored in the ini file. The value given becomes its registered
// default, which DefaultOf returns later.
void Declare(const char* name, TSettingType type, const QVariant& value) {
  GuiSettings().Declare(QLatin1String(name), type, TSettingStorage::ssIniFile, value);
}

}  // namespace

// ---- Album name box ----------------------------------------------------------------------

TDCharacterEdit::TDCharacterEdit(QWidget* parent) : QLineEdit(parent) {
  // Pasted text and text set by code bypass keyPressEvent, so it is normalised here as well.
  // setText emits textChanged again, and that nested call stops once Normalised returns the text
  // unchanged. The cursor is put back because setText moves it to the end.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString normal = Normalised(text);
    if (normal != text) {
      const int cursor = cursorPosition();
      setText(normal);
      setCursorPosition(cursor);
    }
  });
}

QString TDCharacterEdit::Normalised(const QString& text) { return AlbumId::Normalised(text); }

// Editing and navigation keys, clipboard shortcuts and keys with no text go to QLineEdit
// unchanged. A typed character is handled here instead: a space becomes '_', any other character
// is folded by AlbumId::Folded, and a character AlbumId::Allowed rejects is dropped, so the key
// does nothing.
void TDCharacterEdit::keyPressEvent(QKeyEvent* event) {
  const bool editing = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) ||
                       event->matches(QKeySequence::Cut) || event->key() == Qt::Key_Backspace ||
                       event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                       event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
                       event->key() == Qt::Key_Delete || event->key() == Qt::Key_Tab ||
                       event->key() == Qt::Key_Backtab;
  if (editing || event->text().isEmpty()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QString typed = event->text();
  // A key event that carries more than one character, as an input method may send, is dropped
  // whole.
  if (typed.size() != 1) return;
  const QChar c = typed.at(0) == QLatin1Char(' ') ? QLatin1Char('_') : AlbumId::Folded(typed.at(0));
  if (!AlbumId::Allowed(c)) return;
  insert(QString(c));
}

// ---- Gaps panel --------------------------------------------------------------------------

TPageOptionsGaps::TPageOptionsGaps(TDiscOptions& options, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_options(options) {
  setObjectName(QStringLiteral("PageOptionsGaps"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_group = new QGroupBox(this);
  m_group->setObjectName(QStringLiteral("LabelGaps"));
  SetCaption(m_group, QStringLiteral("Gaps"));
  outer->addWidget(m_group);
  auto* layout = new QVBoxLayout(m_group);
  m_customize = MakeBox(m_group, QStringLiteral("CheckBoxCustomizeGaps"));
  SetCaption(m_customize, QStringLiteral("Customize Gaps and Margins"));
  layout->addWidget(m_customize);

  auto* pregaps = new QGridLayout;
  layout->addLayout(pregaps);
  m_leadout = AddSpin(pregaps, 0, QStringLiteral("ImprovedSpinEditLeadoutPreGap"),
                      QStringLiteral("Leadout Pre Gap"), QStringLiteral("(0..300)"), 0, 300);
  // Keeps the range label that AddSpin put in column 2 of row 0, so that SetImagerVariant can
  // change its text later.
  m_leadoutRange = qobject_cast<QLabel*>(pregaps->itemAtPosition(0, 2)->widget());
  m_trackPregap = AddSpin(pregaps, 1, QStringLiteral("ImprovedSpinEditTrackPreGap"),
                          QStringLiteral("Track Pre Gap"), QStringLiteral("(1..300)"), 1, 300);
  // The label, spin and range of the track pregap row are also collected on their own, so
  // UpdateGapsEnabling can keep them disabled in toast mode.
  for (int column = 0; column < 3; ++column)
    m_trackPregapControls << pregaps->itemAtPosition(1, column)->widget();

  // The VCD and SVCD margin rows each sit in their own panel, so that ShowMarginsFor can show
  // exactly one of the two.
  m_vcdMargins = new QWidget(m_group);
  m_vcdMargins->setObjectName(QStringLiteral("PanelVcdMargins"));
  auto* vcd = new QGridLayout(m_vcdMargins);
  vcd->setContentsMargins(0, 0, 0, 0);
  m_vcdFront =
      AddSpin(vcd, 0, QStringLiteral("ImprovedSpinEditVcdTrackFrontMargin"),
              QStringLiteral("Track Front Margin (VCD)"), QStringLiteral("(0..150)"), 0, 150);
  m_vcdRear =
      AddSpin(vcd, 1, QStringLiteral("ImprovedSpinEditVcdTrackRearMargin"),
              QStringLiteral("Track Rear Margin (VCD)"), QStringLiteral("(0..150)"), 0, 150);
  layout->addWidget(m_vcdMargins);
  m_svcdMargins = new QWidget(m_group);
  m_svcdMargins->setObjectName(QStringLiteral("PanelSvcdMargins"));
  auto* svcd = new QGridLayout(m_svcdMargins);
  svcd->setContentsMargins(0, 0, 0, 0);
  m_svcdFront =
      AddSpin(svcd, 0, QStringLiteral("ImprovedSpinEditSvcdTrackFrontMargin"),
              QStringLiteral("Track Front Margin (SVCD)"), QStringLiteral("(0..150)"), 0, 150);
  m_svcdRear =
      AddSpin(svcd, 1, QStringLiteral("ImprovedSpinEditSvcdTrackRearMargin"),
              QStringLiteral("Track Rear Margin (SVCD)"), QStringLiteral("(0..150)"), 0, 150);
  layout->addWidget(m_svcdMargins);
  m_defaults = new QPushButton(m_group);
  m_defaults->setObjectName(QStringLiteral("ButtonGapsDefault"));
  SetCaption(m_defaults, QStringLiteral("Defaults"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_defaults);
  layout->addLayout(buttons);
  // The Defaults button joins the gap controls, so it is enabled only while gaps are customised.
  m_gapControls << m_defaults;

  // Stores the flag straight into the options and updates the enabling. The guard keeps
  // ShowOptions' setChecked from counting as a user edit.
  connect(m_customize, &QCheckBox::toggled, this, [this](bool on) {
    if (m_updating) return;
    m_options.Gaps.CustomizeGaps = on;
    UpdateGapsEnabling();
    emit GapsChanged();
    emit ProjectChanged();
  });
  // All six spins share one handler, which reads every box again rather than only the one that
  // changed.
  for (QSpinBox* spin : {m_leadout, m_trackPregap, m_vcdFront, m_vcdRear, m_svcdFront, m_svcdRear})
    connect(spin, &QSpinBox::valueChanged, this, [this] { GapsEdited(); });
  connect(m_defaults, &QPushButton::clicked, this, &TPageOptionsGaps::SetDefaultGaps);
  // Shown at the end of construction, so the controls start from the options that were passed in.
  ShowOptions();
}

// Fills one grid row with a caption label, the spin and its range text. Label names drop the first
// 16 characters of the spin name: "ImprovedSpinEditLeadoutPreGap" gives "LabelLeadoutPreGap" and
// "LabelRangeLeadoutPreGap".
QSpinBox* TPageOptionsGaps::AddSpin(QGridLayout* grid, int row, const QString& name,
                                    const QString& caption, const QString& range, int minimum,
                                    int maximum) {
  // The margin grids belong to their panels. The pregap grid is nested in the group's layout, so
  // it resolves to the group. m_group is used only when a grid has no widget.
  QWidget* owner = grid->parentWidget() ? grid->parentWidget() : m_group;
  auto* label = MakeLabel(owner, QStringLiteral("Label") + name.mid(16));
  SetCaption(label, caption);
  QSpinBox* spin = MakeSpin(owner, name, minimum, maximum, 4);
  auto* rangeLabel = MakeLabel(owner, QStringLiteral("LabelRange") + name.mid(16));
  rangeLabel->setText(range);
  grid->addWidget(label, row, 0);
  grid->addWidget(spin, row, 1);
  grid->addWidget(rangeLabel, row, 2);
  // Column 3 takes the spare width, so the label, spin and range stay packed on the left.
  grid->setColumnStretch(3, 1);
  m_gapControls << label << spin << rangeLabel;
  return spin;
}

// Copies every spin back into the options and then emits both GapsChanged and ProjectChanged.
void TPageOptionsGaps::GapsEdited() {
  if (m_updating) return;
  TGapSettings& g = m_options.Gaps;
  g.LeadoutPreGap = m_leadout->value();
  // With imager variant 2 the stored leadout pregap is either 0 or 150. Any positive value is
  // stored as 150, so a typed 75 is stored as 150.
  if (m_imagerVariant == 2 && g.LeadoutPreGap > 0) g.LeadoutPreGap = 150;
  // While TOAST forces 152 into the box the user's own pregap is kept.
  if (!m_toast) g.TrackPreGap = m_trackPregap->value();
  g.VcdTrackFrontMargin = m_vcdFront->value();
  g.VcdTrackRearMargin = m_vcdRear->value();
  g.SvcdTrackFrontMargin = m_svcdFront->value();
  g.SvcdTrackRearMargin = m_svcdRear->value();
  emit GapsChanged();
  emit ProjectChanged();
}

// Saves and restores m_updating rather than clearing it, so a nested call keeps a guard that its
// caller set.
void TPageOptionsGaps::ShowOptions() {
  const bool updating = m_updating;
  m_updating = true;
  const TGapSettings& g = m_options.Gaps;
  m_customize->setChecked(g.CustomizeGaps);
  m_leadout->setValue(g.LeadoutPreGap);
  // In toast mode the box shows the forced value while g.TrackPreGap keeps the user's value.
  m_trackPregap->setValue(m_toast ? ToastTrackPregap : g.TrackPreGap);
  m_vcdFront->setValue(g.VcdTrackFrontMargin);
  m_vcdRear->setValue(g.VcdTrackRearMargin);
  m_svcdFront->setValue(g.SvcdTrackFrontMargin);
  m_svcdRear->setValue(g.SvcdTrackRearMargin);
  m_updating = updating;
  // Runs after the guard is restored. It only enables and disables controls, so it needs no guard.
  UpdateGapsEnabling();
}

// Every type other than Svcd10 uses the VCD margins.
void TPageOptionsGaps::ShowMarginsFor(VideoCdType type) {
  m_vcdMargins->setVisible(type != VideoCdType::Svcd10);
  m_svcdMargins->setVisible(type == VideoCdType::Svcd10);
}

// Follows the checkbox rather than the options, so the enabling matches what is on screen. The
// track pregap row stays disabled in toast mode even while gaps are customised.
void TPageOptionsGaps::UpdateGapsEnabling() {
  const bool on = m_customize->isChecked();
  for (QWidget* control : m_gapControls) control->setEnabled(on);
  for (QWidget* control : m_trackPregapControls) control->setEnabled(on && !m_toast);
}

// Returns at once when the mode is unchanged. Turning the mode on shows the forced pregap; turning
// it off shows the stored pregap again. The guard keeps this display change from reaching
// GapsEdited and emitting project changes.
void TPageOptionsGaps::SetToastMode(bool on) {
  if (on == m_toast) return;
  m_toast = on;
  const bool updating = m_updating;
  m_updating = true;
  m_trackPregap->setValue(on ? ToastTrackPregap : m_options.Gaps.TrackPreGap);
  m_updating = updating;
  UpdateGapsEnabling();
}

// Variant 2 limits the leadout box to 0 or 150 (maximum 150, step 150) and raises any positive
// value to 150. Other variants allow 0..300 in steps of 1. The changes are made under the guard,
// so the options are not touched here.
void TPageOptionsGaps::SetImagerVariant(int variant) {
  m_imagerVariant = variant;
  const bool updating = m_updating;
  m_updating = true;
  if (variant == 2) {
    m_leadout->setMaximum(150);
    m_leadout->setSingleStep(150);
    m_leadoutRange->setText(QStringLiteral("0/150"));
    if (m_leadout->value() > 0) m_leadout->setValue(150);
  } else {
    m_leadout->setMaximum(300);
    m_leadout->setSingleStep(1);
    m_leadoutRange->setText(QStringLiteral("(0..300)"));
  }
  m_updating = updating;
}

// Resets every gap value to a default-constructed TGapSettings but keeps whether customising is
// on. It then shows the result and reports the change.
void TPageOptionsGaps::SetDefaultGaps() {
  const bool customize = m_options.Gaps.CustomizeGaps;
  m_options.Gaps = TGapSettings{};
  m_options.Gaps.CustomizeGaps = customize;
  ShowOptions();
  emit GapsChanged();
  emit ProjectChanged();
}

// Sets only the customise flag back to its registered default and leaves the gap values as they
// are. It emits nothing.
void TPageOptionsGaps::ResetCustomizeGaps() {
  m_options.Gaps.CustomizeGaps = DefaultOf("CustomizeGaps", TGapSettings{}.CustomizeGaps).toBool();
  ShowOptions();
}

// Registered defaults come from a default-constructed TGapSettings, so DefaultOf and
// SetDefaultGaps agree on them.
void TPageOptionsGaps::RegisterDefaults() {
  const TGapSettings g;
  Declare("CustomizeGaps", TSettingType::stBoolean, g.CustomizeGaps);
  Declare("LeadoutPreGap", TSettingType::stInteger, g.LeadoutPreGap);
  Declare("TrackPreGap", TSettingType::stInteger, g.TrackPreGap);
  Declare("VcdTrackFrontMargin", TSettingType::stInteger, g.VcdTrackFrontMargin);
  Declare("VcdTrackRearMargin", TSettingType::stInteger, g.VcdTrackRearMargin);
  Declare("SvcdTrackFrontMargin", TSettingType::stInteger, g.SvcdTrackFrontMargin);
  Declare("SvcdTrackRearMargin", TSettingType::stInteger, g.SvcdTrackRearMargin);
}

// Each stored value is clamped to its spin's range, so a spin never silently clamps a value that
// the options still hold. For example, a stored TrackPreGap of 0 becomes 1, and 500 becomes 300.
void TPageOptionsGaps::ReadSettings() {
  const TSettings& s = GuiSettings();
  TGapSettings& g = m_options.Gaps;
  g.CustomizeGaps = s.GetBool(QStringLiteral("CustomizeGaps"));
  g.LeadoutPreGap = qBound(0, s.GetInt(QStringLiteral("LeadoutPreGap")), 300);
  g.TrackPreGap = qBound(1, s.GetInt(QStringLiteral("TrackPreGap")), 300);
  g.VcdTrackFrontMargin = qBound(0, s.GetInt(QStringLiteral("VcdTrackFrontMargin")), 150);
  g.VcdTrackRearMargin = qBound(0, s.GetInt(QStringLiteral("VcdTrackRearMargin")), 150);
  g.SvcdTrackFrontMargin = qBound(0, s.GetInt(QStringLiteral("SvcdTrackFrontMargin")), 150);
  g.SvcdTrackRearMargin = qBound(0, s.GetInt(QStringLiteral("SvcdTrackRearMargin")), 150);
  ShowOptions();
}

// Writes from the options rather than the controls, so the leadout value saved is the one
// GapsEdited stored.
void TPageOptionsGaps::WriteSettings() {
  TSettings& s = GuiSettings();
  const TGapSettings& g = m_options.Gaps;
  s.SetValue(QStringLiteral("CustomizeGaps"), g.CustomizeGaps);
  s.SetValue(QStringLiteral("LeadoutPreGap"), g.LeadoutPreGap);
  // The user's own pregap, never the 152 TOAST forces.
  s.SetValue(QStringLiteral("TrackPreGap"), g.TrackPreGap);
  s.SetValue(QStringLiteral("VcdTrackFrontMargin"), g.VcdTrackFrontMargin);
  s.SetValue(QStringLiteral("VcdTrackRearMargin"), g.VcdTrackRearMargin);
  s.SetValue(QStringLiteral("SvcdTrackFrontMargin"), g.SvcdTrackFrontMargin);
  s.SetValue(QStringLiteral("SvcdTrackRearMargin"), g.SvcdTrackRearMargin);
}

// After the base translation, appends the (VCD) or (SVCD) tag to each margin label unless it is
// already there, so repeated calls do not double it. Labels are found with the same mid(16) name
// rule that AddSpin used.
void TPageOptionsGaps::Translate() {
  TCorvidaTabbedForm::Translate();
  for (QSpinBox* spin : {m_vcdFront, m_vcdRear, m_svcdFront, m_svcdRear}) {
    auto* label = findChild<QLabel*>(QStringLiteral("Label") + spin->objectName().mid(16));
    if (!label) continue;
    const bool vcd = spin == m_vcdFront || spin == m_vcdRear;
    const QString tag = vcd ? QStringLiteral("(VCD)") : QStringLiteral("(SVCD)");
    if (!label->text().contains(tag)) label->setText(label->text() + QLatin1Char(' ') + tag);
  }
  m_trackPregap->setToolTip(Hint(QStringLiteral(
      "Used to set the track pregap for all tracks at once in sectors.^The Video CD standard "
      "requires the pregap to be at least 150 sectors long.^Default is 150")));
  m_vcdFront->setToolTip(Hint(QStringLiteral(
      "Front margin for sequence items.^For Video CD 1.0/1.1/2.0 it should be at least 15 "
      "sectors long.^Default is 30 for Video CD 1.0/1.1/2.0, otherwise 0")));
  m_vcdRear->setToolTip(Hint(QStringLiteral(
      "Rear margin for sequence items.^For Video CD 1.0/1.1/2.0 it should be at least 15 "
      "sectors long.^Default is 45 for Video CD 1.0/1.1/2.0, otherwise 0")));
  m_svcdFront->setToolTip(
      Hint(QStringLiteral("Front margin for sequence items.^Default is 0 for Super Video CD 1.0")));
  m_svcdRear->setToolTip(
      Hint(QStringLiteral("Rear margin for sequence items.^Default is 0 for Super Video CD 1.0")));
  m_leadout->setToolTip(Hint(QStringLiteral(
      "Used to set the amount of empty sectors added before the lead-out area begins.^Some "
      "operating systems may encounter I/O errors due to read-ahead issues when reading the "
      "last mpeg track if this parameter is not set to a value around 15.^Default is 150")));
}

// ---- CD-i panel --------------------------------------------------------------------------

namespace {

// The configuration file's lines, kept while its time stamp is unchanged.
struct TCdiConfigCache {
  // -1 means nothing has been read yet, or the path is not a regular file.
  qint64 Stamp = -1;
  // Set only after the file opened. A failed open leaves it false, so the next call tries to read
  // again.
  bool Loaded = false;
  QStringList Lines;
};

// A function-local static, shared by every CD-i panel and kept across calls.
TCdiConfigCache& ConfigCache() {
  static TCdiConfigCache cache;
  return cache;
}

// Reports whether the configuration file's lines are available. A missing file clears the cache. A
// changed time stamp drops the cached lines and reads the file again; the same stamp keeps them
// without reading.
bool CdiConfigLoaded() {
  TCdiConfigCache& cache = ConfigCache();
  const QFileInfo info(CdiFiles::Folder() + CdiFiles::ConfigFile());
  if (!info.exists()) {
    cache = TCdiConfigCache{};
    return false;
  }
  const qint64 stamp = info.isFile() ? info.lastModified().toMSecsSinceEpoch() : -1;
  // A path that exists but is not a file gets stamp -1, so every call tries it again and the open
  // decides.
  if (stamp == -1 || stamp != cache.Stamp) {
    cache.Stamp = stamp;
    cache.Loaded = false;
    cache.Lines.clear();
  }
  if (!cache.Loaded) {
    QFile file(info.filePath());
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      cache.Loaded = true;
      QTextStream in(&file);
      // A configuration file is a few lines; a larger file is not one.
      for (int n = 0; n < 10000 && !in.atEnd(); ++n) cache.Lines << in.readLine(4096);
    }
  }
  return cache.Loaded;
}

}  // namespace

TPageOptionsCdi::TPageOptionsCdi(TDiscOptions& options, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_options(options) {
  setObjectName(QStringLiteral("PageOptionsCdi"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_group = new QGroupBox(this);
  m_group->setObjectName(QStringLiteral("LabelCdi"));
  SetCaption(m_group, QStringLiteral("CD-i Support (VCD1.1 / VCD2.0)"));
  outer->addWidget(m_group);
  auto* layout = new QGridLayout(m_group);
  m_default = MakeBox(m_group, QStringLiteral("CheckBoxCdiDefault"));
  SetCaption(m_default, QStringLiteral("Default CD-i Application"));
  m_useCfg = MakeBox(m_group, QStringLiteral("CheckBoxUseCdiCfgFile"));
  SetCaption(m_useCfg, QStringLiteral("Use the CD-i Configuration File"));
  m_applicationIdLabel = MakeLabel(m_group, QStringLiteral("LabelApplicationID"));
  SetCaption(m_applicationIdLabel, QStringLiteral("Application ID:"));
  m_applicationId = new QLineEdit(m_group);
  m_applicationId->setObjectName(QStringLiteral("EditApplicationID"));
  m_applicationId->setMaxLength(MaxApplicationIdLength);
  m_cfgLabel = MakeLabel(m_group, QStringLiteral("LabelCdiCfgFile"));
  SetCaption(m_cfgLabel, QStringLiteral("CD-i Configuration File:"));
  m_cfgMemo = new QPlainTextEdit(m_group);
  m_cfgMemo->setObjectName(QStringLiteral("CdiCfgFileMemo"));
  m_cfgMemo->setReadOnly(true);
  m_cfgMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_cfgMemo->setMaximumHeight(80);
  m_folders = MakeLabel(m_group, QStringLiteral("LabelCdiFolders"));
  m_folders->setWordWrap(true);
  m_folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_default, 0, 0);
  layout->addWidget(m_applicationIdLabel, 0, 1);
  layout->addWidget(m_applicationId, 0, 2);
  layout->addWidget(m_useCfg, 1, 0);
  layout->addWidget(m_cfgLabel, 2, 0);
  layout->addWidget(m_cfgMemo, 3, 0, 1, 3);
  layout->addWidget(m_folders, 4, 0, 1, 3);
  layout->setColumnStretch(2, 1);

  // Ticking writes the default ID into the options; unticking puts back the remembered user ID.
  connect(m_default, &QCheckBox::toggled, this, [this](bool on) {
    if (m_updating) return;
    m_options.DefaultCdiApplication = on;
    // The disc names the application it starts; without it, the user's own ID.
    m_options.ApplicationId = on ? DefaultApplicationId : m_storedApplicationId;
    RefreshCdi();
    emit CdiChanged();
    emit ProjectChanged();
  });
  connect(m_useCfg, &QCheckBox::toggled, this, [this](bool on) {
    if (m_updating) return;
    m_options.DefaultCdiConfigFile = on;
    RefreshCdi();
    emit CdiChanged();
    emit ProjectChanged();
  });
  // textEdited fires only for user typing, so RefreshCdi's setText never overwrites the remembered
  // ID. Edits are ignored while the default application is ticked.
  connect(m_applicationId, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_updating || m_default->isChecked()) return;
    m_options.ApplicationId = text;
    m_storedApplicationId = text;
    emit ProjectChanged();
  });
  // The remembered ID starts as the default. ShowOptions replaces it with the project's own ID
  // when the default application is off and that ID is not empty.
  m_storedApplicationId = DefaultApplicationId;
  ShowOptions();
}

void TPageOptionsCdi::ShowOptions() {
  const bool updating = m_updating;
  m_updating = true;
  m_default->setChecked(m_options.DefaultCdiApplication);
  m_useCfg->setChecked(m_options.DefaultCdiConfigFile);
  // An empty project ID leaves the remembered one in place.
  if (!m_options.DefaultCdiApplication && !m_options.ApplicationId.isEmpty())
    m_storedApplicationId = m_options.ApplicationId;
  m_updating = updating;
  RefreshCdi();
}

// Works out every control's enabling and text from the checkboxes, the presence of the application
// files and the configuration cache. It changes only controls, never the options.
void TPageOptionsCdi::RefreshCdi() {
  const bool updating = m_updating;
  m_updating = true;
  const bool present = CdiFiles::FilesPresent(CdiFiles::Folder());
  // A project that asks for the application while its files are missing keeps the box ticked
  // (and enabled) so that the user sees the choice and can take it back; authoring refuses it.
  m_default->setEnabled(present || m_default->isChecked());
  const bool cfgLoaded = CdiConfigLoaded();
  // The configuration file box is usable only when the file was read and the default application
  // is ticked.
  m_useCfg->setEnabled(cfgLoaded && m_default->isChecked());
  const TCdiConfigCache& cache = ConfigCache();
  const QString lines = cache.Loaded ? cache.Lines.join(QLatin1Char('\n')) : QString();
  // The memo is replaced only when the lines differ, so a refresh does not reset its scroll
  // position each time.
  if (m_cfgMemo->toPlainText() != lines) {
    m_cfgMemo->setPlainText(lines);
    m_cfgMemo->moveCursor(QTextCursor::Start);
  }
  const bool cfgEnabled = m_useCfg->isEnabled();
  m_cfgLabel->setEnabled(cfgEnabled);
  // The memo is enabled only while its checkbox is both enabled and ticked.
  m_cfgMemo->setEnabled(cfgEnabled && m_useCfg->isChecked());
  // While the default is ticked, the edit shows the default ID and is locked. Otherwise it shows
  // the remembered user ID.
  if (m_default->isChecked()) {
    m_applicationId->setText(DefaultApplicationId);
    m_applicationId->setEnabled(false);
  } else {
    m_applicationId->setText(m_storedApplicationId);
    m_applicationId->setEnabled(true);
  }
  m_updating = updating;
  // The note lists the application files and the folders they are read from, and adds a sentence
  // when the files are absent.
  QString text =
      FormatS(
          Tr(QStringLiteral("The CD-i application files (%s) are not shipped with Corvida; they "
                            "are read from %s")),
          {CdiFiles::ApplicationFiles().join(QStringLiteral(", ")), CdiFiles::FoldersText()}) +
      QLatin1Char('.');
  if (!present)
    text += QLatin1Char(' ') + Tr(QStringLiteral("They are missing there now")) + QLatin1Char('.');
  m_folders->setText(text);
}

// If the ApplicationID setting is registered, its stored value is overwritten with the default.
// The remembered ID then comes from the registered default, and the options take the default or
// the remembered ID according to the reset checkbox.
void TPageOptionsCdi::ResetCdi() {
  const TDiscOptions fresh;
  m_options.DefaultCdiApplication =
      DefaultOf("VcdUseCdiDefault", fresh.DefaultCdiApplication).toBool();
  m_options.DefaultCdiConfigFile =
      DefaultOf("VcdUseCdiDefaultCfg", fresh.DefaultCdiConfigFile).toBool();
  if (GuiSettings().Find(QStringLiteral("ApplicationID")))
    GuiSettings().SetValue(QStringLiteral("ApplicationID"), DefaultApplicationId);
  m_storedApplicationId = DefaultOf("ApplicationID", DefaultApplicationId).toString();
  m_options.ApplicationId =
      m_options.DefaultCdiApplication ? DefaultApplicationId : m_storedApplicationId;
  ShowOptions();
}

void TPageOptionsCdi::RegisterDefaults() {
  const TDiscOptions fresh;
  Declare("VcdUseCdiDefault", TSettingType::stBoolean, fresh.DefaultCdiApplication);
  Declare("VcdUseCdiDefaultCfg", TSettingType::stBoolean, fresh.DefaultCdiConfigFile);
  Declare("ApplicationID", TSettingType::stString, DefaultApplicationId);
}

void TPageOptionsCdi::ReadSettings() {
  const TSettings& s = GuiSettings();
  m_options.DefaultCdiApplication = s.GetBool(QStringLiteral("VcdUseCdiDefault"));
  m_options.DefaultCdiConfigFile = s.GetBool(QStringLiteral("VcdUseCdiDefaultCfg"));
  // Truncated to the same length limit as the edit box.
  m_storedApplicationId = s.GetString(QStringLiteral("ApplicationID")).left(MaxApplicationIdLength);
  m_options.ApplicationId =
      m_options.DefaultCdiApplication ? DefaultApplicationId : m_storedApplicationId;
  ShowOptions();
}

// Saves what the controls show. ApplicationID is written only while the default is unticked, so
// the user's ID survives a session spent with the default ticked.
void TPageOptionsCdi::WriteSettings() {
  TSettings& s = GuiSettings();
  s.SetValue(QStringLiteral("VcdUseCdiDefault"), m_default->isChecked());
  s.SetValue(QStringLiteral("VcdUseCdiDefaultCfg"), m_useCfg->isChecked());
  if (!m_default->isChecked()) s.SetValue(QStringLiteral("ApplicationID"), m_applicationId->text());
}

// RefreshCdi runs again because the folder note is built from translated text.
void TPageOptionsCdi::Translate() {
  TCorvidaTabbedForm::Translate();
  const QString tag = QStringLiteral("(VCD1.1 / VCD2.0)");
  if (!m_group->title().contains(tag)) m_group->setTitle(m_group->title() + QLatin1Char(' ') + tag);
  RefreshCdi();
}

// ---- Options page ------------------------------------------------------------------------

TPageOptions::TPageOptions(TDiscOptions& options, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_options(options) {
  setObjectName(QStringLiteral("PageOptions"));
  auto* outer = new QVBoxLayout(this);
  m_title = MakeLabel(this, QStringLiteral("LabelOptionsTitle"));
  SetCaption(m_title, QStringLiteral("Options"));
  QFont bold = m_title->font();
  bold.setBold(true);
  m_title->setFont(bold);
  outer->addWidget(m_title);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll, 1);
  auto* body = new QWidget(scroll);
  scroll->setWidget(body);
  auto* layout = new QVBoxLayout(body);

  // Album.
  m_panelAlbum = new QGroupBox(body);
  m_panelAlbum->setObjectName(QStringLiteral("PanelAlbum"));
  SetCaption(m_panelAlbum, QStringLiteral("Album"));
  auto* album = new QGridLayout(m_panelAlbum);
  auto* nameLabel = MakeLabel(m_panelAlbum, QStringLiteral("LabelAlbumName"));
  SetCaption(nameLabel, QStringLiteral("Name:"));
  m_album = new TDCharacterEdit(m_panelAlbum);
  m_album->setObjectName(QStringLiteral("DCharacterEditAlbumName"));
  m_album->setMaxLength(MaxAlbumLength);
  auto* numberLabel = MakeLabel(m_panelAlbum, QStringLiteral("LabelVolumNb"));
  SetCaption(numberLabel, QStringLiteral("Volume Nb:"));
  m_volumeNumber =
      MakeSpin(m_panelAlbum, QStringLiteral("ImprovedSpinEditVolumNb"), 1, MaxVolumes, 5);
  auto* countLabel = MakeLabel(m_panelAlbum, QStringLiteral("LabelVolumCount"));
  SetCaption(countLabel, QStringLiteral("Total Volumes Count:"));
  m_volumeCount =
      MakeSpin(m_panelAlbum, QStringLiteral("ImprovedSpinEditVolumCount"), 1, MaxVolumes, 5);
  album->addWidget(nameLabel, 0, 0);
  album->addWidget(m_album, 0, 1);
  album->addWidget(numberLabel, 0, 2);
  album->addWidget(m_volumeNumber, 0, 3);
  album->addWidget(countLabel, 0, 4);
  album->addWidget(m_volumeCount, 0, 5);
  album->setColumnStretch(1, 1);
  layout->addWidget(m_panelAlbum);

  m_panelNextVolume = new QGroupBox(body);
  m_panelNextVolume->setObjectName(QStringLiteral("PanelAlbumNextVolume"));
  auto* next = new QVBoxLayout(m_panelNextVolume);
  m_sequence2 = MakeBox(m_panelNextVolume, QStringLiteral("CheckBoxNextVolumeUseSequence2"));
  SetCaption(m_sequence2, QStringLiteral("Next volume uses \"Sequence2\""));
  m_lid2 = MakeBox(m_panelNextVolume, QStringLiteral("CheckBoxNextVolumeUseLid2"));
  SetCaption(m_lid2, QStringLiteral("Next volume uses \"Lid2\""));
  next->addWidget(m_sequence2);
  next->addWidget(m_lid2);
  layout->addWidget(m_panelNextVolume);

  // PlayBack Control.
  m_panelPbc = new QGroupBox(body);
  m_panelPbc->setObjectName(QStringLiteral("PanelPBC"));
  SetCaption(m_panelPbc, QStringLiteral("PBC (PlayBack Control)"));
  auto* pbc = new QGridLayout(m_panelPbc);
  m_waitLabel = MakeLabel(m_panelPbc, QStringLiteral("LabelWait"));
  SetCaption(m_waitLabel, QStringLiteral("Time to wait after each Video/Picture/Audio by default"));
  // The range 0..65534 matches the clamp in ShowOptions and ReadSettings.
  m_wait = MakeSpin(m_panelPbc, QStringLiteral("ImprovedSpinEditWait"), 0, 65534, 5);
  auto* unit = MakeLabel(m_panelPbc, QStringLiteral("LabelWaitUnit"));
  SetCaption(unit, QStringLiteral("sec"));
  m_numericKeys = MakeBox(m_panelPbc, QStringLiteral("CheckBoxIncludeNumKeyForChapters"));
  SetCaption(m_numericKeys, QStringLiteral("By default, use numeric keys to navigate chapters "
                                           "(In addition to 'Prev' and 'Next')"));
  pbc->addWidget(m_waitLabel, 0, 0);
  pbc->addWidget(m_wait, 0, 1);
  pbc->addWidget(unit, 0, 2);
  pbc->addWidget(m_numericKeys, 1, 0, 1, 4);
  pbc->setColumnStretch(3, 1);
  layout->addWidget(m_panelPbc);

  // Misc.
  m_panelMisc = new QGroupBox(body);
  m_panelMisc->setObjectName(QStringLiteral("PanelMiscOptions"));
  SetCaption(m_panelMisc, QStringLiteral("Misc."));
  auto* misc = new QGridLayout(m_panelMisc);
  m_emptySegment = MakeBox(m_panelMisc, QStringLiteral("CheckBoxEmptySegment"));
  SetCaption(m_emptySegment,
             QStringLiteral("The SEGMENT folder must always be present (required by some "
                            "players)"));
  m_restrictionLabel = MakeLabel(m_panelMisc, QStringLiteral("LabelRestriction"));
  SetCaption(m_restrictionLabel, QStringLiteral("Restriction Category"));
  m_restriction = MakeSpin(m_panelMisc, QStringLiteral("ImprovedSpinEditRestriction"), 0, 3, 1);
  auto* restrictionRange = MakeLabel(m_panelMisc, QStringLiteral("LabelRestrictionRange"));
  restrictionRange->setText(QStringLiteral("(0..3)"));
  misc->addWidget(m_emptySegment, 0, 0, 1, 4);
  misc->addWidget(m_restrictionLabel, 1, 0);
  misc->addWidget(m_restriction, 1, 1);
  misc->addWidget(restrictionRange, 1, 2);
  misc->setColumnStretch(3, 1);
  layout->addWidget(m_panelMisc);

  // SVCD.
  m_panelSvcd = new QGroupBox(body);
  m_panelSvcd->setObjectName(QStringLiteral("PanelSvcdBroken"));
  SetCaption(m_panelSvcd, QStringLiteral("SVCD"));
  auto* svcd = new QVBoxLayout(m_panelSvcd);
  m_svcdBroken = MakeBox(m_panelSvcd, QStringLiteral("CheckBoxSvcdBroken"));
  SetCaption(m_svcdBroken, QStringLiteral("Use MPEGAV/ENTRYSVD instead of MPEG2/ENTRYVCD (for "
                                          "non compliant DVD players)"));
  m_updateScanData = MakeBox(m_panelSvcd, QStringLiteral("CheckBoxUpdateScanData"));
  SetCaption(m_updateScanData, QStringLiteral("Update scan data offsets (fix mpeg2 streams "
                                              "encoded using the Chinese specifications)"));
  svcd->addWidget(m_svcdBroken);
  svcd->addWidget(m_updateScanData);
  layout->addWidget(m_panelSvcd);

  // Both panels get the same TDiscOptions reference as this page and edit it directly.
  m_gaps = new TPageOptionsGaps(m_options, body);
  m_gaps->setObjectName(QStringLiteral("PageOptionsGaps"));
  auto* panelGaps = m_gaps;
  panelGaps->setProperty("panel", QStringLiteral("PanelGaps"));
  layout->addWidget(m_gaps);
  m_cdi = new TPageOptionsCdi(m_options, body);
  layout->addWidget(m_cdi);
  layout->addStretch(1);
  // Sets the leadout limits for the discovered imager before the first show. PageShow does this
  // again each time the page is shown.
  m_gaps->SetImagerVariant(Discovery().ImagerVariant);

  // The box normalises its text inside the change notification: its current text, not the
  // notified one, is the album name.
  connect(m_album, &QLineEdit::textChanged, this, [this] {
    if (m_updating) return;
    m_options.AlbumId = m_album->text();
    UpdateNextVolume();
    Changed();
  });
  // Both spins share VolumesEdited, which re-checks the pair as a whole.
  connect(m_volumeNumber, &QSpinBox::valueChanged, this, [this] { VolumesEdited(m_volumeNumber); });
  connect(m_volumeCount, &QSpinBox::valueChanged, this, [this] { VolumesEdited(m_volumeCount); });
  // Binds a checkbox to a bool member of TDiscOptions through a pointer to member. Each toggle
  // outside the guard writes that field and reports a project change.
  auto bindBox = [this](QCheckBox* box, bool TDiscOptions::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (m_updating) return;
      m_options.*field = on;
      Changed();
    });
  };
  bindBox(m_sequence2, &TDiscOptions::NextVolumeUseSequence2);
  bindBox(m_lid2, &TDiscOptions::NextVolumeUseLid2);
  bindBox(m_emptySegment, &TDiscOptions::AlwaysSegmentFolder);
  bindBox(m_svcdBroken, &TDiscOptions::SvcdVcd30Mpegav);
  bindBox(m_updateScanData, &TDiscOptions::UpdateScanOffsets);
  // Besides the project option, this also sets the class-wide default that new selections take,
  // and tells listeners about it.
  connect(m_numericKeys, &QCheckBox::toggled, this, [this](bool on) {
    if (m_updating) return;
    m_options.PbcUseNumericKeys = on;
    TPbcSelection::SetDefaultUseNumericKeys(on);
    emit NumericKeysDefaultChanged(on);
    Changed();
  });
  // Like the numeric keys box, this also updates the default wait that new selections take, and
  // announces it.
  connect(m_wait, &QSpinBox::valueChanged, this, [this](int seconds) {
    if (m_updating) return;
    m_options.PbcDefaultWait = seconds;
    TPbcSelection::SetDefaultWait(seconds);
    emit DefaultWaitChanged(seconds);
    Changed();
  });
  connect(m_restriction, &QSpinBox::valueChanged, this, [this](int value) {
    if (m_updating) return;
    m_options.RestrictionCategory = value;
    Changed();
  });
  // The panels' project changes reach the window through this page's own signal.
  connect(m_gaps, &TPageOptionsGaps::ProjectChanged, this, &TPageOptions::ProjectChanged);
  connect(m_cdi, &TPageOptionsCdi::ProjectChanged, this, &TPageOptions::ProjectChanged);
  ShowOptions();
  SetPanels();
}

void TPageOptions::Changed() { emit ProjectChanged(); }

// If the number is above the count, it is lowered to the count under the guard, so the number
// spin's own signal does not re-enter. For example, with 5 of 5, lowering the count to 3 gives 3
// of 3. Both values are then stored.
void TPageOptions::VolumesEdited(QSpinBox* changed) {
  Q_UNUSED(changed);
  if (m_updating) return;
  // A number above the count is pulled down to the count.
  if (m_volumeNumber->value() > m_volumeCount->value()) {
    m_updating = true;
    m_volumeNumber->setValue(m_volumeCount->value());
    m_updating = false;
  }
  m_options.VolumeNumber = m_volumeNumber->value();
  m_options.VolumeCount = m_volumeCount->value();
  UpdateNextVolume();
  Changed();
}

void TPageOptions::ShowOptions() {
  const bool updating = m_updating;
  m_updating = true;
  // Stored album IDs are normalised and cut to MaxAlbumLength, just like typed ones.
  m_album->setText(TDCharacterEdit::Normalised(m_options.AlbumId).left(MaxAlbumLength));
  // The count is set before the number because the number is bounded by it: a count of 2 with a
  // stored number of 4 shows 2 of 2.
  m_volumeCount->setValue(qBound(1, m_options.VolumeCount, MaxVolumes));
  m_volumeNumber->setValue(qBound(1, m_options.VolumeNumber, m_volumeCount->value()));
  m_sequence2->setChecked(m_options.NextVolumeUseSequence2);
  m_lid2->setChecked(m_options.NextVolumeUseLid2);
  m_wait->setValue(qBound(0, m_options.PbcDefaultWait, 65534));
  m_numericKeys->setChecked(m_options.PbcUseNumericKeys);
  m_emptySegment->setChecked(m_options.AlwaysSegmentFolder);
  m_restriction->setValue(qBound(0, m_options.RestrictionCategory, 3));
  m_svcdBroken->setChecked(m_options.SvcdVcd30Mpegav);
  m_updateScanData->setChecked(m_options.UpdateScanOffsets);
  m_updating = updating;
  // New selections take the project's defaults.
  TPbcSelection::SetDefaultWait(m_wait->value());
  TPbcSelection::SetDefaultUseNumericKeys(m_numericKeys->isChecked());
  // The panels are refreshed too, each with its own guard.
  m_gaps->ShowOptions();
  m_cdi->ShowOptions();
  UpdateNextVolume();
}

void TPageOptions::SetDiscState(VideoCdType type, bool pbcActive) {
  m_type = type;
  // For Vcd11 the PBC is treated as inactive, whatever the caller passes.
  m_pbcActive = pbcActive && type != VideoCdType::Vcd11;
  SetPanels();
  UpdateNextVolume();
  // RefreshCdi runs again, which checks whether the CD-i application files are present and
  // re-reads the configuration file if it changed.
  m_cdi->RefreshCdi();
}

// The album panel is always shown. The PBC panel follows m_pbcActive even outside expert mode. The
// other panels need expert mode, with next volume hidden for Vcd11, SVCD only for Svcd10, and CD-i
// hidden for Svcd10.
void TPageOptions::SetPanels() {
  m_gaps->ShowMarginsFor(m_type);
  m_panelAlbum->setVisible(true);
  m_panelNextVolume->setVisible(m_expert && m_type != VideoCdType::Vcd11);
  m_panelPbc->setVisible(m_pbcActive);
  m_panelSvcd->setVisible(m_expert && m_type == VideoCdType::Svcd10);
  m_panelMisc->setVisible(m_expert);
  m_cdi->setVisible(m_expert && m_type != VideoCdType::Svcd10);
  m_gaps->setVisible(m_expert);
}

// For example, with PBC active, a count of 3, number 2, a type other than Vcd11 and an album name,
// the boxes are enabled. Number 3 of 3, or a name of blanks only, disables them.
void TPageOptions::UpdateNextVolume() {
  const bool on = m_pbcActive && m_volumeCount->value() > 1 &&
                  m_volumeNumber->value() < m_volumeCount->value() &&
                  m_type != VideoCdType::Vcd11 && !m_album->text().trimmed().isEmpty();
  m_sequence2->setEnabled(on);
  m_lid2->setEnabled(on);
}

// Leaving expert mode puts the expert-only options back to their registered defaults before the
// panels are hidden. Translate runs because the title's text depends on m_expert.
void TPageOptions::ExpertModeChanged(bool expert) {
  m_expert = expert;
  if (!expert) ResetExpertOptions();
  SetPanels();
  Translate();
}

void TPageOptions::ResetExpertOptions() {
  const TDiscOptions fresh;
  m_options.NextVolumeUseSequence2 =
      DefaultOf("NextVolumeUseSequence2", fresh.NextVolumeUseSequence2).toBool();
  m_options.NextVolumeUseLid2 = DefaultOf("NextVolumeUseLid2", fresh.NextVolumeUseLid2).toBool();
  m_options.AlwaysSegmentFolder =
      DefaultOf("AddEmptySegmentDir", fresh.AlwaysSegmentFolder).toBool();
  m_options.RestrictionCategory =
      DefaultOf("RestrictionCategory", fresh.RestrictionCategory).toInt();
  m_options.SvcdVcd30Mpegav = DefaultOf("SvcdBroken", fresh.SvcdVcd30Mpegav).toBool();
  // Falls back to UpdateScanDataByDefault rather than to the fresh options' field.
  m_options.UpdateScanOffsets = DefaultOf("SvcdUpdateScanData", UpdateScanDataByDefault).toBool();
  m_cdi->ResetCdi();
  m_gaps->ResetCustomizeGaps();
  // Shows the reset values but emits no ProjectChanged itself.
  ShowOptions();
}

// The album and volume fields are set before ResetExpertOptions, so its ShowOptions already shows
// them. SetDefaultGaps runs last and emits GapsChanged and ProjectChanged.
void TPageOptions::ResetForNewProject() {
  const TDiscOptions fresh;
  m_options.AlbumId.clear();
  m_options.VolumeCount = 1;
  m_options.VolumeNumber = 1;
  m_options.PbcDefaultWait = DefaultOf("WaitTime", fresh.PbcDefaultWait).toInt();
  m_options.PbcUseNumericKeys =
      DefaultOf("IncludeNumKeyForChapters", fresh.PbcUseNumericKeys).toBool();
  ResetExpertOptions();
  m_gaps->SetDefaultGaps();
}

// The panels register their own defaults, so one call covers the whole page.
void TPageOptions::RegisterDefaults() {
  // The defaults are those of a new project's options.
  const TDiscOptions fresh;
  Declare("WaitTime", TSettingType::stInteger, fresh.PbcDefaultWait);
  Declare("IncludeNumKeyForChapters", TSettingType::stBoolean, fresh.PbcUseNumericKeys);
  Declare("NextVolumeUseSequence2", TSettingType::stBoolean, fresh.NextVolumeUseSequence2);
  Declare("NextVolumeUseLid2", TSettingType::stBoolean, fresh.NextVolumeUseLid2);
  Declare("AddEmptySegmentDir", TSettingType::stBoolean, fresh.AlwaysSegmentFolder);
  Declare("RestrictionCategory", TSettingType::stInteger, fresh.RestrictionCategory);
  Declare("SvcdBroken", TSettingType::stBoolean, fresh.SvcdVcd30Mpegav);
  Declare("SvcdUpdateScanData", TSettingType::stBoolean, UpdateScanDataByDefault);
  m_gaps->RegisterDefaults();
  m_cdi->RegisterDefaults();
}

// Both panels get the same settings store as the page.
void TPageOptions::AttachSettings(TSettings* store) {
  TCorvidaTabbedForm::AttachSettings(store);
  m_gaps->AttachSettings(store);
  m_cdi->AttachSettings(store);
}

// Album name and volume numbers are not read from the settings. The panels read their values
// first, and the final ShowOptions shows them again along with everything else.
void TPageOptions::ReadSettings() {
  const TSettings& s = GuiSettings();
  m_options.PbcDefaultWait = qBound(0, s.GetInt(QStringLiteral("WaitTime")), 65534);
  m_options.PbcUseNumericKeys = s.GetBool(QStringLiteral("IncludeNumKeyForChapters"));
  m_options.NextVolumeUseSequence2 = s.GetBool(QStringLiteral("NextVolumeUseSequence2"));
  m_options.NextVolumeUseLid2 = s.GetBool(QStringLiteral("NextVolumeUseLid2"));
  m_options.SvcdVcd30Mpegav = s.GetBool(QStringLiteral("SvcdBroken"));
  m_options.UpdateScanOffsets = s.GetBool(QStringLiteral("SvcdUpdateScanData"));
  m_options.AlwaysSegmentFolder = s.GetBool(QStringLiteral("AddEmptySegmentDir"));
  m_options.RestrictionCategory = qBound(0, s.GetInt(QStringLiteral("RestrictionCategory")), 3);
  m_gaps->ReadSettings();
  m_cdi->ReadSettings();
  ShowOptions();
}

// Saves what the controls show. The PBC values are saved only while the PBC is active, and each
// next-volume value only while its box is enabled, so a hidden or disabled control does not
// overwrite the saved setting.
void TPageOptions::WriteSettings() {
  TSettings& s = GuiSettings();
  if (m_pbcActive) {
    s.SetValue(QStringLiteral("IncludeNumKeyForChapters"), m_numericKeys->isChecked());
    s.SetValue(QStringLiteral("WaitTime"), m_wait->value());
  }
  if (m_sequence2->isEnabled())
    s.SetValue(QStringLiteral("NextVolumeUseSequence2"), m_sequence2->isChecked());
  if (m_lid2->isEnabled()) s.SetValue(QStringLiteral("NextVolumeUseLid2"), m_lid2->isChecked());
  s.SetValue(QStringLiteral("SvcdBroken"), m_svcdBroken->isChecked());
  s.SetValue(QStringLiteral("SvcdUpdateScanData"), m_updateScanData->isChecked());
  s.SetValue(QStringLiteral("AddEmptySegmentDir"), m_emptySegment->isChecked());
  s.SetValue(QStringLiteral("RestrictionCategory"), m_restriction->value());
  m_gaps->WriteSettings();
  m_cdi->WriteSettings();
}

// The imager variant is re-read each time the page is shown, so the leadout limits follow it.
void TPageOptions::PageShow() {
  m_gaps->SetImagerVariant(Discovery().ImagerVariant);
  m_gaps->SetDisplayed(true);
  m_cdi->SetDisplayed(true);
}

void TPageOptions::PageHide() {
  m_gaps->SetDisplayed(false);
  m_cdi->SetDisplayed(false);
}

void TPageOptions::Translate() {
  TCorvidaTabbedForm::Translate();
  // The base-translated caption is trimmed before Blanks(2) is put in front, so repeated calls do
  // not add more leading blanks.
  QString title = m_title->text().trimmed();
  if (!m_expert)
    title += QStringLiteral(" (") + Tr(QStringLiteral("more options when the expert mode is on")) +
             QLatin1Char(')');
  m_title->setText(Blanks(2) + title);
  const QString pbcTag = QStringLiteral("(PlayBack Control)");
  if (!m_panelPbc->title().contains(pbcTag))
    m_panelPbc->setTitle(m_panelPbc->title() + QLatin1Char(' ') + pbcTag);
  m_waitLabel->setToolTip(
      Tr(QStringLiteral("Even with a 0 sec wait time, the transition between videos may not be "
                        "smooth")) +
      QStringLiteral("..."));
  // One hint serves both boxes. It quotes their current captions, which the base Translate above
  // has already translated.
  const QString nextHint =
      Hint(QStringLiteral("This is related to the ability of some multi-disc stand-alone players "
                          "to instantly start playing^the next disc once the current disc as "
                          "finished playing.")) +
      CR + CR + m_sequence2->text() + QLatin1Char(':') + CR +
      Hint(QStringLiteral("Used when PBC information is present but its interpretation is "
                          "disabled on the player,^when multiple volumes in album, when album "
                          "name not empty, when not Vcd 1.1.")) +
      CR +
      Tr(QStringLiteral("Start the next disc if it has the same <album-id> at the second "
                        "sequence instead of the first.")) +
      CR + CR + m_lid2->text() + QLatin1Char(':') + CR +
      FormatS(Hint(QStringLiteral("Same as \"%s\" but when pbc interpretation enabled,^then start "
                                  "the next disc at the second pbc list instead of the first "
                                  "one.")),
              m_sequence2->text());
  m_sequence2->setToolTip(nextHint);
  m_lid2->setToolTip(nextHint);
  m_restrictionLabel->setToolTip(
      Hint(QStringLiteral("Viewing restrictions which may be interpreted by the playing "
                          "device.^The allowed range goes from \"0\" [unrestricted, means free to "
                          "view for all], to \"3\" [restricted, may mean content not suitable for "
                          "ages under 18].")) +
      CR +
      Hint(QStringLiteral("Actually the exact meaning is not defined, and it is also player "
                          "dependant!^NB: Most players actually ignore that value.")));
  // The panels are translated last, after this page's own captions.
  m_gaps->Translate();
  m_cdi->Translate();
}
