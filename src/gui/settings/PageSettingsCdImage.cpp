/*
 * Builds the page that picks the image format the build writes: four mutually exclusive radio
 * buttons and a box for 2336-byte sectors. The chosen type is kept as text under "CdImageType": it
 * is stored at once on every click and again by WriteSettings, and ReadSettings turns it back into
 * a button through SetImageType. The sector box is bound to its key through BindBox. User clicks
 * are also passed on as ImageTypeChosen and SectorSizeChanged for other parts of the window.
 */
#include "settings/PageSettingsCdImage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

TPageSettingsCdImage::TPageSettingsCdImage(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsCdImage"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("LabelCdImageType"));
  auto* groupLayout = new QVBoxLayout(group);
  // Each button goes into the group's layout in call order, so the order of the calls below is the
  // order shown; sharing the group as parent makes them exclusive.
  auto radio = [&](const char* name) {
    auto* r = new QRadioButton(group);
    r->setObjectName(QLatin1String(name));
    groupLayout->addWidget(r);
    return r;
  };
  m_cue = radio("RadioButtonBinCueMinimal");
  m_advCue = radio("RadioButtonBinCueDetailled");
  m_toc = radio("RadioButtonCdrDaoToc");
  m_toast = radio("RadioButtonToast");
  // Starts with a checked button, matching the "Cue" default declared in RegisterDefaults, so
  // ImageType has a selection before any settings are read.
  m_cue->setChecked(true);
  m_2336 = new QCheckBox(this);
  m_2336->setObjectName(QStringLiteral("CheckBox2336Output"));
  layout->addWidget(group);
  layout->addWidget(m_2336);
  layout->addStretch(1);
  // m_advCue gets no caption here; Translate builds its text from a formatted string.
  SetCaption(group, QStringLiteral(" Type of CD Image "));
  SetCaption(m_cue, QStringLiteral("BIN/CUE"));
  SetCaption(m_toc, QStringLiteral("CDRDAO TOC"));
  SetCaption(m_toast, QStringLiteral("TOAST (Mac)"));
  BindBox(m_2336, QStringLiteral("Use2336BytesForImage"), false);

  // Uses clicked rather than toggled: it fires only on user action, so SetImageType from
  // ReadSettings neither stores nor emits.
  for (QRadioButton* r : {m_cue, m_advCue, m_toc, m_toast})
    connect(r, &QRadioButton::clicked, this, [this, r] {
      StoreNow(QStringLiteral("CdImageType"), CdImageTypeToText(ImageType()));
      // The flag is true only for the Toast button, the same as ImageType() returning Toast.
      emit ImageTypeChosen(ImageType(), r == m_toast);
    });
  connect(m_2336, &QCheckBox::clicked, this, [this](bool on) { emit SectorSizeChanged(on); });
  Translate();
}

void TPageSettingsCdImage::Translate() {
  TSettingsPage::Translate();
  // The hints break their lines with CR, as the message boxes do; a tooltip wants "\n".
  const auto hint = [](QWidget* control, const QString& text) {
    control->setToolTip(QString(text).replace(CR, QStringLiteral("\n")));
  };
  // The lookup uses the key as written; the replace changes only output that still holds that
  // spelling, e.g. untranslated "BIN/detailled CUE" becomes "BIN/detailed CUE".
  QString detailed =
      QStringLiteral("BIN/") + FormatS(Tr(QStringLiteral("detailled %s")), QStringLiteral("CUE"));
  m_advCue->setText(detailed.replace(QStringLiteral("detailled"), QStringLiteral("detailed")));
  // The two values fill the two %s in order, giving "Use 2336 bytes sectors for CD Image (instead
  // of 2352)".
  m_2336->setText(FormatS(Tr(QStringLiteral("Use %s bytes sectors for CD Image (instead of %s)")),
                          QStringList{QStringLiteral("2336"), QStringLiteral("2352")}));
  hint(m_cue, Tr(QStringLiteral("CUE file with the minimum required burning directives")) + CR +
                  CR + Tr(QStringLiteral("NB: These CUE files are compatible with Fireburner")) +
                  CR + Tr(QStringLiteral("but may lead to non working chapters when PBC is OFF")));
  QString detailedHint =
      Tr(QStringLiteral("CUE file with more burning directives")) + CR +
      Tr(QStringLiteral("Be careful, this may lead to burning failure")) + CR + CR +
      Tr(QStringLiteral("NB: Detailled CUE files may be incompatible with Fireburner")) + CR +
      Tr(QStringLiteral("but may be required to have working chapters when PBC is OFF"));
  hint(m_advCue, detailedHint.replace(QStringLiteral("Detailled"), QStringLiteral("Detailed")));
  hint(m_toast, Tr(QStringLiteral("You will only have to drag the ..._##.img files into Toast")));
  hint(m_2336, Tr(QStringLiteral("In selecting this option, you will let the burning "
                                 "application itself computes the missing 16 bytes")) +
                   CR + Tr(QStringLiteral("This option is mandatory only for 99min CD-R")));
}

// Cue, and any value outside the listed cases, falls through to m_cue, so a button is always
// returned.
QRadioButton* TPageSettingsCdImage::Button(CdImageType type) const {
  switch (type) {
    case CdImageType::AdvCue: return m_advCue;
    case CdImageType::Toc: return m_toc;
    case CdImageType::Toast: return m_toast;
    case CdImageType::Cue: break;
  }
  return m_cue;
}

// Only one button can be checked, so the test order does not change the result; nothing checked
// also yields Cue.
CdImageType TPageSettingsCdImage::ImageType() const {
  if (m_toast->isChecked()) return CdImageType::Toast;
  if (m_toc->isChecked()) return CdImageType::Toc;
  if (m_advCue->isChecked()) return CdImageType::AdvCue;
  return CdImageType::Cue;
}

// Checking one button unchecks the rest of the group.
void TPageSettingsCdImage::SetImageType(CdImageType type) { Button(type)->setChecked(true); }

void TPageSettingsCdImage::RegisterDefaults() {
  TSettingsPage::RegisterDefaults();
  if (m_store)
    m_store->Declare(QStringLiteral("CdImageType"), TSettingType::stString,
                     TSettingStorage::ssIniFile, QStringLiteral("Cue"));
}

void TPageSettingsCdImage::ReadSettings() {
  TSettingsPage::ReadSettings();
  // Without a store the buttons keep their current state.
  if (m_store) SetImageType(CdImageTypeFromText(m_store->GetString(QStringLiteral("CdImageType"))));
}

void TPageSettingsCdImage::WriteSettings() {
  TSettingsPage::WriteSettings();
  StoreNow(QStringLiteral("CdImageType"), CdImageTypeToText(ImageType()));
}
