/*
 * Builds the "General" page: six check boxes bound to setting keys through BindBox, and a
 * read-only temp-folder field with a Browse button. The field's text changes through SetTempFolder
 * and through TempFolderEdited's own corrections. Each change runs TempFolderEdited, which
 * replaces an unusable folder with the system's temporary folder, or with empty. Once the text
 * stops changing, it stores LastTempFolder and emits TempFolderChanged. Folder texts in the field
 * carry a trailing slash.
 */
#include "settings/PageSettingsAuthoring.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "platform/Folders.h"
#include "settings/Settings.h"
#include "settings/Translate.h"
#include "settings/TypedSettings.h"

namespace {

// An empty text stays empty; "/tmp" becomes "/tmp/", and "/tmp/" is returned unchanged.
QString WithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

}  // namespace

TPageSettingsAuthoring::TPageSettingsAuthoring(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsAuthoring"));
  auto* layout = new QVBoxLayout(this);
  // Boxes are added to the layout in creation order, which is the order they appear on the page.
  auto box = [&](const char* name) {
    auto* b = new QCheckBox(this);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
  };
  m_fillLabel = box("CheckBoxFillVolumeLabel");
  m_fillAlbum = box("CheckBoxFillAlbumName");
  m_mruPath = box("CheckBoxShowMruPath");
  // This box gets no SetCaption; Translate builds its text with the two extensions as FormatS
  // arguments.
  m_noVxm = box("CheckBoxNoVxmFiles");
  m_noToolbar = box("CheckBoxNoToolbar");
  m_autoRotate = box("CheckBoxAutoRotate");
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("LabelTempFolder"));
  auto* groupLayout = new QHBoxLayout(group);
  m_folder = new QLineEdit(group);
  m_folder->setObjectName(QStringLiteral("EditTempFolder"));
  m_folder->setReadOnly(true);
  m_browse = new QPushButton(group);
  m_browse->setObjectName(QStringLiteral("ButtonBrowseTempFolder"));
  groupLayout->addWidget(m_folder, 1);
  groupLayout->addWidget(m_browse);
  layout->addWidget(group);
  layout->addStretch(1);

  SetCaption(m_fillLabel,
             QStringLiteral("Use the first sequence added to fill in the Volume Label"));
  SetCaption(m_fillAlbum, QStringLiteral("Use the first sequence added to fill in the Album Name"));
  SetCaption(m_mruPath,
             QStringLiteral("Show the paths in the list of the \"Most Recently Used\" projects"));
  SetCaption(m_noToolbar, QStringLiteral("Do not display the toolbar at startup"));
  SetCaption(m_autoRotate, QStringLiteral("Auto-rotate images according to EXIF info"));
  SetCaption(group, QStringLiteral(" Temp folder "));
  SetCaption(m_browse, QStringLiteral("Browse"));
  // Only AutoRotateImages defaults to ticked; the other five boxes default to clear.
  BindBox(m_fillLabel, QStringLiteral("FillVolumeLabel"), false);
  BindBox(m_fillAlbum, QStringLiteral("FillAlbumName"), false);
  BindBox(m_mruPath, QStringLiteral("ShowMruPath"), false);
  BindBox(m_noVxm, QStringLiteral("NoMpegAnalyseStorage"), false);
  BindBox(m_noToolbar, QStringLiteral("NoToolbar"), false);
  BindBox(m_autoRotate, QStringLiteral("AutoRotateImages"), true);
  connect(m_mruPath, &QCheckBox::toggled, this, [this](bool on) { emit MruPathChanged(on); });
  connect(m_browse, &QPushButton::clicked, this, &TPageSettingsAuthoring::BrowseClick);
  connect(m_folder, &QLineEdit::textChanged, this, &TPageSettingsAuthoring::TempFolderEdited);
  // The default chooser opens a directory dialog at the current folder; a cancelled dialog returns
  // empty.
  BrowseFolder = [this](const QString& current) {
    return QFileDialog::getExistingDirectory(this, Tr(QStringLiteral("Temp Directory")), current);
  };
  Translate();
}

void TPageSettingsAuthoring::Translate() {
  TSettingsPage::Translate();
  // Rebuilt on every translation because the caption is formatted with its arguments rather than
  // set as fixed text.
  m_noVxm->setText(
      FormatS(Tr(QStringLiteral("Do not create the %s/%s files (storage of the MPEG analysis)")),
              QStringList{QStringLiteral("vxm"), QStringLiteral("vxr")}));
}

// A blank or whitespace-only text is rejected before any file-system check.
bool TPageSettingsAuthoring::UsableTempFolder(const QString& folder) {
  if (folder.trimmed().isEmpty()) return false;
  const QFileInfo info(folder.trimmed());
  if (!info.isDir() || !info.isWritable()) return false;
  // The desktop's trash plays the part of the recycle folders: output never goes there.
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Trash/");
  // The slash is appended first, so the trash folder itself matches as well as anything inside it,
  // for example ~/.local/share/Trash/ when the generic data location is ~/.local/share.
  return !WithSlash(info.absoluteFilePath()).startsWith(trash);
}

QString TPageSettingsAuthoring::ResolveTempFolder(const QString& folder) {
  QString tmp = qEnvironmentVariable("TMP");
  if (tmp.isEmpty()) tmp = qEnvironmentVariable("TEMP");
  // Candidates are tried in order. Each is trimmed and accepted if it names an existing directory;
  // writability is not checked. An empty folder argument falls straight through to the system
  // temporary folder.
  for (const QString& candidate : {folder, QDir::tempPath(), tmp, QStringLiteral("/")})
    if (!candidate.trimmed().isEmpty() && QFileInfo(candidate.trimmed()).isDir())
      return WithSlash(QFileInfo(candidate.trimmed()).absoluteFilePath());
  return QStringLiteral("/");
}

QString TPageSettingsAuthoring::TempFolder() const { return m_folder->text(); }

void TPageSettingsAuthoring::SetTempFolder(const QString& folder) {
  // setText fires TempFolderEdited only when the text actually changes; setting the same text
  // stores nothing.
  m_folder->setText(WithSlash(folder.trimmed()));
}

void TPageSettingsAuthoring::BrowseClick() {
  const QString chosen = BrowseFolder ? BrowseFolder(m_folder->text()) : QString();
  if (chosen.isEmpty()) return;
  // These characters break the command lines of the tools.
  for (const QChar c : {QLatin1Char('\''), QLatin1Char('`'), QLatin1Char('$')}) {
    if (chosen.contains(c)) {
      UserInterface().ShowMessage(
          TMsgKind::Error,
          CR + FormatS(Tr(QStringLiteral("The %s character is not allowed in:")), QString(c)) + CR +
              CR + chosen + Blanks(3) + CR);
      SetTempFolder(ResolveTempFolder(QString()));
      return;
    }
  }
  SetTempFolder(chosen);
}

// The field settles on a usable folder: a rejected one gives the system's temporary folder.
void TPageSettingsAuthoring::TempFolderEdited() {
  // A corrected text goes back into the field, and the textChanged signal runs this method again,
  // nested. The outer call then returns, so storing happens once. For example, an unusable "/nope"
  // becomes "/tmp/"; the nested call finds "/tmp/" usable and unchanged, stores it and emits. If
  // the system folder is unusable too, the field is emptied, and the nested call stores and emits
  // an empty folder.
  const QString text = m_folder->text().trimmed();
  QString result = text;
  if (!UsableTempFolder(text)) {
    const QString system = WithSlash(QDir::tempPath());
    result = UsableTempFolder(system) ? system : QString();
  }
  result = WithSlash(result);
  if (result != m_folder->text()) {
    m_folder->setText(result);
    return;
  }
  StoreNow(QStringLiteral("LastTempFolder"), result);
  emit TempFolderChanged(result);
}

void TPageSettingsAuthoring::RegisterDefaults() {
  TSettingsPage::RegisterDefaults();
  // The default LastTempFolder is Folders::DefaultTempFolder, declared only when a store is
  // attached.
  if (m_store)
    m_store->Declare(QStringLiteral("LastTempFolder"), TSettingType::stString,
                     TSettingStorage::ssIniFile, Folders::DefaultTempFolder());
}

void TPageSettingsAuthoring::ReadSettings() {
  TSettingsPage::ReadSettings();
  if (!m_store) return;
  // The stored folder passes through ResolveTempFolder, so a folder that no longer exists yields
  // the system's temporary folder or a later candidate.
  SetTempFolder(ResolveTempFolder(TypedSettings::LastTempFolder(*m_store)));
}

void TPageSettingsAuthoring::WriteSettings() {
  TSettingsPage::WriteSettings();
  // The field's text is stored as it stands; the field has already been corrected by
  // TempFolderEdited.
  StoreNow(QStringLiteral("LastTempFolder"), m_folder->text());
}
