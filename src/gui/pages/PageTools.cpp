/*
 * Builds two tools pages on a shared base. One page builds a CD image from an (S)VCD XML
 * description, or rips a disc or image back into a description. The other analyses an MPEG file or
 * converts a RIFF-headed DAT file to a plain MPEG file. Every action takes the same path: refuse
 * while no imager is found or a run is going, validate the typed names (an error box and an empty
 * result stop it), confirm replacing existing outputs, fill a shared parameter object, then hand
 * the commands to the manager through RunCommand or RunCommands. The base listens to the manager's
 * RunStart and AfterRunFinished signals, so RefreshEnabled turns the buttons off and on around
 * every run.
 */
#include "pages/PageTools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/CommandsManager.h"
#include "platform/DiscoveryResults.h"
#include "platform/OutputStaging.h"
#include "settings/Settings.h"
#include "vcdimager/AuthoringPreparation.h"
#include "vcdimager/CommandCdxaToMpeg.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/CommandVcdXRip.h"
#include "vcdimager/DiscRip.h"
#include "vcdimager/ParseMpegAnalysis.h"

namespace {

// The text is framed by CR on both sides before it is shown as an error message.
void ErrorBox(const QString& text) { UserInterface().ShowMessage(TMsgKind::Error, CR + text + CR); }

// The combo index is clamped to 0..2, so -1 (no current item) gives "Cue" and any index above 2
// gives "Toc". The order must match the combo's items and ImageTypeOf.
QString ImageTypeKey(int index) {
  static const char* const kKeys[] = {"Cue", "AdvCue", "Toc"};
  return QLatin1String(kKeys[qBound(0, index, 2)]);
}

// Uses the same clamping and order as ImageTypeKey, so the key stored for an index and the type
// built from it always agree.
CdImageType ImageTypeOf(int index) {
  static const CdImageType kTypes[] = {CdImageType::Cue, CdImageType::AdvCue, CdImageType::Toc};
  return kTypes[qBound(0, index, 2)];
}

// Only the last suffix is replaced, since completeBaseName keeps the inner dots: "/d/disc.v1.bin"
// with "toc" gives "/d/disc.v1.toc", and "/d/disc" gives "/d/disc.toc". An empty name comes back
// empty.
QString WithExtension(const QString& name, const QString& extension) {
  const QFileInfo info(name);
  if (name.isEmpty()) return name;
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
         extension;
}

// The box is parented to the given widget and named, like every control this file makes, so it can
// be found by its object name.
QGroupBox* Group(QWidget* parent, const char* name) {
  auto* box = new QGroupBox(parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

}  // namespace

// ---- Shared -----------------------------------------------------------------------------------

TPageToolsBase::TPageToolsBase(TToolsHost host, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_host(std::move(host)) {
  // Any run, the window's too, holds the tools back until it has ended.
  if (m_host.Manager) {
    // The connections exist only when there is a manager; without one Running() is always false,
    // and only ImagerFound gates the buttons.
    connect(m_host.Manager, &TCommandsManager::RunStart, this, [this] { RefreshEnabled(); });
    connect(m_host.Manager, &TCommandsManager::AfterRunFinished, this,
            [this] { RefreshEnabled(); });
  }
}

// An imager variant of 0 means no imager was discovered; every action checks this before it builds
// any command.
bool TPageToolsBase::ImagerFound() { return Discovery().ImagerVariant != 0; }

// A missing manager counts as not running.
bool TPageToolsBase::Running() const { return m_host.Manager && m_host.Manager->IsRunning(); }

// The form's own enabling is done first, then the page's rules are applied on top of it, so
// buttons that need an imager and no run follow those rules afterwards too.
void TPageToolsBase::SetPageEnabled(bool enabled) {
  TCorvidaTabbedForm::SetPageEnabled(enabled);
  RefreshEnabled();
}

// Returns the cleaned absolute path, or an empty string after showing an error. For example,
// "\"/home/u/Disc.XML\"" with {"xml"} passes, because the quotes are removed and the suffix is
// compared in lowercase. For that reason the extensions passed in must be lowercase.
QString TPageToolsBase::CheckInputFile(const QString& name, const QStringList& extensions) {
  const QString file = TAuthoringPreparation::Unquoted(name);
  if (file.isEmpty() || QFileInfo(file).isRelative()) {
    ErrorBox(Tr(QStringLiteral("The filename must contain the full path")) + Blanks(3));
    return {};
  }
  if (!QFileInfo(file).isFile()) {
    ErrorBox(FormatS(Tr(QStringLiteral("The file \"%s\" does not exist")), file));
    return {};
  }
  // Linux names are case-sensitive, but an extension in capitals is still the same kind.
  if (!extensions.contains(QFileInfo(file).suffix().toLower())) {
    // The accepted extensions are listed in capitals, e.g. {"bin","nrg","cue"} shows
    // "BIN/NRG/CUE".
    ErrorBox(FormatS(Tr(QStringLiteral("Invalid %s filename")),
                     extensions.join(QLatin1Char('/')).toUpper()));
    return {};
  }
  // cleanPath drops "." and ".." parts: "/a/b/../c.xml" becomes "/a/c.xml".
  return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

// The output counterpart: the file need not exist, but its folder must. A wrong suffix is kept and
// the extension is appended after it. "/out/video" gives "/out/video.mpg", "/out/video.MPG" is
// kept as it is, and "/out/video.avi" becomes "/out/video.avi.mpg".
QString TPageToolsBase::CheckOutputFile(const QString& name, const QString& extension) {
  QString file = TAuthoringPreparation::Unquoted(name);
  if (file.isEmpty() || QFileInfo(file).isRelative()) {
    ErrorBox(Tr(QStringLiteral("The filename must contain the full path")) + Blanks(3));
    return {};
  }
  if (QFileInfo(file).suffix().compare(extension, Qt::CaseInsensitive) != 0)
    file += QLatin1Char('.') + extension;
  const QFileInfo info(file);
  if (!info.absoluteDir().exists()) {
    ErrorBox(FormatS(Tr(QStringLiteral("The folder \"%s\" does not exist")), info.absolutePath()));
    return {};
  }
  return QDir::cleanPath(info.absoluteFilePath());
}

// A false result means the user declined, and the caller stops before building any command.
bool TPageToolsBase::ConfirmOutputs(const QStringList& files) {
  return ConfirmReplacing(ExistingFiles(files));
}

QLineEdit* TPageToolsBase::FileBox(const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// Controls are parented to the page, so they are deleted with it; callers place them in layouts
// afterwards.
QPushButton* TPageToolsBase::Button(const char* name, const QString& caption) {
  auto* button = new QPushButton(this);
  button->setObjectName(QLatin1String(name));
  SetCaption(button, caption);
  return button;
}

QCheckBox* TPageToolsBase::CheckBox(const char* name, const QString& caption) {
  auto* box = new QCheckBox(this);
  box->setObjectName(QLatin1String(name));
  SetCaption(box, caption);
  return box;
}

// A one-command shorthand for RunCommands.
void TPageToolsBase::RunCommand(TCommandInterface* command, TToolRun run) {
  RunCommands({command}, std::move(run));
}

// The manager takes ownership of the commands. With no manager they are deleted here, and nothing
// runs and no Done callback fires.
void TPageToolsBase::RunCommands(const QList<TCommandInterface*>& commands, TToolRun run) {
  if (!m_host.Manager) {
    qDeleteAll(commands);
    return;
  }
  for (TCommandInterface* command : commands) m_host.Manager->Add(command);
  TRunOptions options;
  options.RunName = run.Name;
  // Every tool run stops at its first failing command.
  options.StopOnFailure = true;
  options.CommandLines = m_host.CommandLines;
  options.FailureSound = run.FailureSound;
  options.SuccessSound = run.SuccessSound;
  // Adapts the page's one-argument Done to the manager's callback; a run without Done is simply
  // finished.
  options.OnAllDone = [done = std::move(run.Done)](TCommandsManager*, bool ok) {
    if (done) done(ok);
  };
  // The log is opened only when the run asks for it and the host supplies a way to show it.
  if (run.ShowLog && m_host.ShowLog) m_host.ShowLog();
  m_host.Manager->Run(std::move(options));
  // Refreshes at once from the manager's IsRunning state, in addition to the RunStart signal.
  RefreshEnabled();
}

// ---- (S)VCD Build/Rip -------------------------------------------------------------------------

TPageToolsBuildRip::TPageToolsBuildRip(TToolsHost host, QWidget* parent)
    : TPageToolsBase(std::move(host), parent) {
  // The page stacks two group boxes, building an image from XML and ripping, with a stretch below
  // them.
  setObjectName(QStringLiteral("PageToolsBuildRip"));
  auto* layout = new QVBoxLayout(this);

  QGroupBox* build = Group(this, "GroupBoxExecuteXml");
  SetCaption(build, QStringLiteral("Execute an (S)VCD XML file"));
  auto* grid = new QGridLayout(build);
  m_xmlFile = FileBox("EditXmlFile");
  grid->addWidget(m_xmlFile, 0, 0);
  QPushButton* xmlButton = Button("ButtonXmlFile", QStringLiteral("XML file"));
  grid->addWidget(xmlButton, 0, 1);
  m_imageFile = FileBox("EditImageFile");
  grid->addWidget(m_imageFile, 1, 0);
  m_imageButton = Button("ButtonImageFile", QStringLiteral("BIN file"));
  grid->addWidget(m_imageButton, 1, 1);
  m_build2336 =
      CheckBox("CheckBoxBuild2336", QStringLiteral("Use 2336 bytes sectors mode for CD Image"));
  grid->addWidget(m_build2336, 2, 0);
  m_imageType = new QComboBox(build);
  m_imageType->setObjectName(QStringLiteral("ComboImageType"));
  m_imageType->addItems({QStringLiteral("BIN/CUE"), QStringLiteral("BIN/Detailed CUE"),
                         QStringLiteral("CDRDAO TOC")});
  grid->addWidget(m_imageType, 3, 0);
  m_execute = Button("ButtonExecuteXml", QStringLiteral("Execute"));
  grid->addWidget(m_execute, 3, 1);
  auto* buildNote = new QLabel(build);
  buildNote->setObjectName(QStringLiteral("LabelBuildSpace"));
  SetCaption(buildNote, QStringLiteral("Be sure to have enough disk space"));
  grid->addWidget(buildNote, 4, 0, 1, 2);
  layout->addWidget(build);

  QGroupBox* rip = Group(this, "GroupBoxRip");
  SetCaption(rip, QStringLiteral("Disassemble a (S)VCD disc"));
  auto* ripGrid = new QGridLayout(rip);
  auto* sources = new QHBoxLayout;
  m_fromReader = new QRadioButton(rip);
  m_fromReader->setObjectName(QStringLiteral("RadioRipReader"));
  SetCaption(m_fromReader, QStringLiteral("CD Reader"));
  m_fromWriter = new QRadioButton(rip);
  m_fromWriter->setObjectName(QStringLiteral("RadioRipWriter"));
  SetCaption(m_fromWriter, QStringLiteral("CD Writer"));
  m_fromImage = new QRadioButton(rip);
  m_fromImage->setObjectName(QStringLiteral("RadioRipImage"));
  SetCaption(m_fromImage, QStringLiteral("CD Image File"));
  // The image source is the starting choice; SetDevicesFound may later restore the stored one.
  m_fromImage->setChecked(true);
  // Reading a disc comes with the drives; until then only an image can be ripped.
  m_fromReader->setEnabled(false);
  m_fromWriter->setEnabled(false);
  sources->addWidget(m_fromReader);
  sources->addWidget(m_fromWriter);
  sources->addWidget(m_fromImage);
  ripGrid->addLayout(sources, 0, 0, 1, 2);
  m_ripImage = FileBox("EditRipImage");
  ripGrid->addWidget(m_ripImage, 1, 0);
  m_ripImageButton = Button("ButtonRipImage", QStringLiteral("BIN/NRG file"));
  ripGrid->addWidget(m_ripImageButton, 1, 1);
  m_ripXml = FileBox("EditRipXml");
  m_ripXml->setReadOnly(true);
  ripGrid->addWidget(m_ripXml, 2, 0);
  QPushButton* ripXmlButton = Button("ButtonRipXml", QStringLiteral("XML file"));
  ripGrid->addWidget(ripXmlButton, 2, 1);
  m_xmlOnly =
      CheckBox("CheckBoxRipXmlOnly", QStringLiteral("Only rip the (S)VCD description XML file"));
  m_noSequences = CheckBox("CheckBoxRipNoSequences", QStringLiteral("Do not rip the sequences"));
  m_noSegments = CheckBox("CheckBoxRipNoSegments", QStringLiteral("Do not rip the segments"));
  m_noFiles = CheckBox("CheckBoxRipNoFiles", QStringLiteral("Do not rip the other files"));
  m_rip2336 =
      CheckBox("CheckBoxRip2336", QStringLiteral("Use 2336 bytes sectors mode for CD Image"));
  m_noExtPsd = CheckBox("CheckBoxRipNoExtPsd", QStringLiteral("Ignore the file /EXT/PSD_X.VCD"));
  // The six check boxes fill rows 3 to 8. The Rip button goes beside the last one (row 8) and the
  // note spans row 9.
  int row = 3;
  for (QCheckBox* box : {m_xmlOnly, m_noSequences, m_noSegments, m_noFiles, m_rip2336, m_noExtPsd})
    ripGrid->addWidget(box, row++, 0);
  m_rip = Button("ButtonExecuteRip", QStringLiteral("Rip"));
  ripGrid->addWidget(m_rip, row - 1, 1);
  auto* ripNote = new QLabel(rip);
  ripNote->setObjectName(QStringLiteral("LabelRipSpace"));
  SetCaption(ripNote, QStringLiteral("Be sure to have enough disk space (if mpeg streams rip "
                                     "enabled and/or rip from CD)"));
  ripGrid->addWidget(ripNote, row, 0, 1, 2);
  layout->addWidget(rip);
  layout->addStretch(1);

  connect(xmlButton, &QPushButton::clicked, this, &TPageToolsBuildRip::BrowseXml);
  connect(m_imageButton, &QPushButton::clicked, this, &TPageToolsBuildRip::BrowseImage);
  connect(m_ripImageButton, &QPushButton::clicked, this, &TPageToolsBuildRip::BrowseRipImage);
  connect(ripXmlButton, &QPushButton::clicked, this, &TPageToolsBuildRip::BrowseRipXml);
  connect(m_execute, &QPushButton::clicked, this, &TPageToolsBuildRip::ExecuteXml);
  connect(m_rip, &QPushButton::clicked, this, &TPageToolsBuildRip::Rip);
  // Changing the image type relabels the image button and rewrites the typed name's extension.
  connect(m_imageType, &QComboBox::currentIndexChanged, this,
          &TPageToolsBuildRip::ImageTypeChanged);
  // Each radio toggle fires for both the button unchecked and the one checked, so RefreshEnabled
  // may run twice for one click; it only sets states, so repeating it changes nothing.
  connect(m_xmlOnly, &QCheckBox::toggled, this, &TPageToolsBuildRip::RefreshEnabled);
  for (QRadioButton* r : {m_fromReader, m_fromWriter, m_fromImage})
    connect(r, &QRadioButton::toggled, this, &TPageToolsBuildRip::RefreshEnabled);
  // Sets the initial states before any settings or devices are known.
  RefreshEnabled();
}

void TPageToolsBuildRip::RegisterDefaults() {
  if (!m_store) return;
  // RipFrom defaults to "image", the one source usable without drives.
  DeclareSettings({{"CdImageTypeAsTool", QStringLiteral("Cue")},
                   {"MpegScanUse2336BytesForImage", false},
                   {"RipUse2336BytesForImage", false},
                   {"RipNoExtPsd", false},
                   {"RipNoSequences", false},
                   {"RipNoSegments", false},
                   {"RipNoFiles", false},
                   {"RipXmlOnly", false},
                   {"RipFrom", QStringLiteral("image")}});
}

// The stored type is compared in lowercase, and anything other than "advcue" or "toc", empty
// included, selects BIN/CUE. RipFrom is not read here; SetDevicesFound applies it once drives are
// known.
void TPageToolsBuildRip::ReadSettings() {
  if (!m_store) return;
  const QString type = m_store->GetString(QStringLiteral("CdImageTypeAsTool")).toLower();
  m_imageType->setCurrentIndex(type == QLatin1String("advcue") ? 1
                               : type == QLatin1String("toc")  ? 2
                                                               : 0);
  m_build2336->setChecked(m_store->GetBool(QStringLiteral("MpegScanUse2336BytesForImage")));
  m_rip2336->setChecked(m_store->GetBool(QStringLiteral("RipUse2336BytesForImage")));
  m_noExtPsd->setChecked(m_store->GetBool(QStringLiteral("RipNoExtPsd")));
  m_noSequences->setChecked(m_store->GetBool(QStringLiteral("RipNoSequences")));
  m_noSegments->setChecked(m_store->GetBool(QStringLiteral("RipNoSegments")));
  m_noFiles->setChecked(m_store->GetBool(QStringLiteral("RipNoFiles")));
  m_xmlOnly->setChecked(m_store->GetBool(QStringLiteral("RipXmlOnly")));
  RefreshEnabled();
}

void TPageToolsBuildRip::WriteSettings() {
  if (!m_store) return;
  m_store->SetValue(QStringLiteral("CdImageTypeAsTool"), ImageTypeKey(m_imageType->currentIndex()));
  m_store->SetValue(QStringLiteral("MpegScanUse2336BytesForImage"), m_build2336->isChecked());
  m_store->SetValue(QStringLiteral("RipUse2336BytesForImage"), m_rip2336->isChecked());
  m_store->SetValue(QStringLiteral("RipNoExtPsd"), m_noExtPsd->isChecked());
  m_store->SetValue(QStringLiteral("RipNoSequences"), m_noSequences->isChecked());
  m_store->SetValue(QStringLiteral("RipNoSegments"), m_noSegments->isChecked());
  m_store->SetValue(QStringLiteral("RipNoFiles"), m_noFiles->isChecked());
  m_store->SetValue(QStringLiteral("RipXmlOnly"), m_xmlOnly->isChecked());
  // Writes the same three words, "reader", "writer" and "image", that SetDevicesFound reads back.
  m_store->SetValue(QStringLiteral("RipFrom"), m_fromReader->isChecked() ? QStringLiteral("reader")
                                               : m_fromWriter->isChecked()
                                                   ? QStringLiteral("writer")
                                                   : QStringLiteral("image"));
}

// Drives are offered only after SetDevicesFound(true) and when the Drives callback is set, and the
// callback itself may still return null.
std::shared_ptr<TCdrDaoSettings> TPageToolsBuildRip::DrivesOrNothing() const {
  if (!m_devicesFound || !Drives) return nullptr;
  return Drives();
}

// The stored source is restored only when devices are found and the key exists; an unknown word
// falls back to the image. RefreshEnabled then moves away from a drive that has no device name.
void TPageToolsBuildRip::SetDevicesFound(bool found) {
  m_devicesFound = found;
  if (found && m_store && m_store->Find(QStringLiteral("RipFrom"))) {
    const QString from = m_store->GetString(QStringLiteral("RipFrom")).trimmed().toLower();
    (from == QLatin1String("reader")   ? m_fromReader
     : from == QLatin1String("writer") ? m_fromWriter
                                       : m_fromImage)
        ->setChecked(true);
  }
  RefreshEnabled();
}

void TPageToolsBuildRip::RefreshEnabled() {
  // Both actions need a discovered imager and an idle manager.
  const bool ready = ImagerFound() && !Running();
  m_execute->setEnabled(ready);
  m_rip->setEnabled(ready);
  // With "XML only" checked, the three "do not rip" options do not apply and are disabled.
  const bool details = !m_xmlOnly->isChecked();
  m_noSequences->setEnabled(details);
  m_noSegments->setEnabled(details);
  m_noFiles->setEnabled(details);
  // A disc source is offered while its drive is chosen; a chosen source that cannot be used
  // any more gives way to the other drive, else to the image.
  const auto drives = DrivesOrNothing();
  const bool reader = drives && !drives->ReaderDevice.isEmpty();
  const bool writer = drives && !drives->WriterDevice.isEmpty();
  m_fromReader->setEnabled(reader);
  m_fromWriter->setEnabled(writer);
  // If the reader is chosen but has no device, the writer is chosen when it has one, else the
  // image. The next line sees this result: when the writer was just chosen it has a device, so
  // that line does nothing.
  if (m_fromReader->isChecked() && !reader) (writer ? m_fromWriter : m_fromImage)->setChecked(true);
  if (m_fromWriter->isChecked() && !writer) (reader ? m_fromReader : m_fromImage)->setChecked(true);
  // The image name can be typed only for an image source; for a disc, Rip fills it in from the
  // rip's parameters.
  const bool image = m_fromImage->isChecked();
  m_ripImage->setEnabled(image);
  m_ripImageButton->setEnabled(image);
}

// For example, switching to CDRDAO TOC relabels the button "TOC file" and turns "/d/videocd.bin"
// into "/d/videocd.toc". An empty box stays empty.
void TPageToolsBuildRip::ImageTypeChanged() {
  const bool toc = ImageTypeOf(m_imageType->currentIndex()) == CdImageType::Toc;
  const QString kind = toc ? QStringLiteral("TOC") : QStringLiteral("BIN");
  m_imageButton->setText(FormatS(Tr(QStringLiteral("%s file")), kind));
  if (!m_imageFile->text().trimmed().isEmpty())
    m_imageFile->setText(WithExtension(m_imageFile->text().trimmed(), kind.toLower()));
}

void TPageToolsBuildRip::BrowseXml() {
  const QString file = QFileDialog::getOpenFileName(
      this, FormatS(Tr(QStringLiteral("Open a %s file")), QStringLiteral("(S)VCD XML")),
      QFileInfo(m_xmlFile->text()).absolutePath(),
      FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("XML")) + QStringLiteral(" (*.xml)"));
  if (!file.isEmpty()) m_xmlFile->setText(file);
}

// Proposes "videocd.bin" or "videocd.toc" in the home folder when nothing is typed. The chosen
// name's extension is replaced rather than appended.
void TPageToolsBuildRip::BrowseImage() {
  const bool toc = ImageTypeOf(m_imageType->currentIndex()) == CdImageType::Toc;
  const QString ext = toc ? QStringLiteral("toc") : QStringLiteral("bin");
  const QString current = m_imageFile->text().trimmed();
  const QString file = QFileDialog::getSaveFileName(
      this, Tr(QStringLiteral("CD Image")),
      current.isEmpty() ? QDir::home().filePath(QStringLiteral("videocd.") + ext) : current,
      FormatS(Tr(QStringLiteral("%s file")), ext.toUpper()) + QStringLiteral(" (*.") + ext +
          QLatin1Char(')'));
  if (!file.isEmpty()) m_imageFile->setText(WithExtension(file, ext));
}

// The BIN filter also lists .cue files, matching the extensions Rip accepts.
void TPageToolsBuildRip::BrowseRipImage() {
  const QString file = QFileDialog::getOpenFileName(
      this, FormatS(Tr(QStringLiteral("Open a %s file")), QStringLiteral("BIN/NRG (S)VCD Image")),
      QFileInfo(m_ripImage->text()).absolutePath(),
      FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("BIN (S)VCD Image")) +
          QStringLiteral(" (*.bin *.cue);;") +
          FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("NRG Nero (S)VCD Image")) +
          QStringLiteral(" (*.nrg)"));
  if (!file.isEmpty()) m_ripImage->setText(file);
}

void TPageToolsBuildRip::BrowseRipXml() {
  const QString current = m_ripXml->text().trimmed();
  const QString file = QFileDialog::getSaveFileName(
      this, FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("XML")),
      current.isEmpty() ? QDir::home().filePath(QStringLiteral("videocd.xml")) : current,
      FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("XML")) + QStringLiteral(" (*.xml)"));
  // The extension is forced to .xml, replacing any other suffix the dialog returned.
  if (!file.isEmpty()) m_ripXml->setText(WithExtension(file, QStringLiteral("xml")));
}

void TPageToolsBuildRip::ExecuteXml() {
  if (!ImagerFound() || Running()) return;
  // The validated, cleaned names are written back into the boxes, so the user sees what will be
  // used.
  const QString xml = CheckInputFile(m_xmlFile->text(), {QStringLiteral("xml")});
  if (xml.isEmpty()) return;
  m_xmlFile->setText(xml);
  const CdImageType type = ImageTypeOf(m_imageType->currentIndex());
  const bool toc = type == CdImageType::Toc;
  const QString image =
      CheckOutputFile(m_imageFile->text(), toc ? QStringLiteral("toc") : QStringLiteral("bin"));
  if (image.isEmpty()) return;
  m_imageFile->setText(image);
  auto param = std::make_shared<TBuildParam>();
  param->XmlFile = xml;
  const QFileInfo info(image);
  // The image name loses its extension to form the base: "/d/videocd.bin" gives "/d/videocd", from
  // which ImageFiles derives every file of the chosen type.
  param->OutputBase = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
  param->ImageType = type;
  param->As2336 = m_build2336->isChecked();
  param->ImagerVersionText = Discovery().ImagerVersionText;
  const QStringList outputs = TCommandVcdXBuild::ImageFiles(param->OutputBase, type);
  // All the files of the image are confirmed together, not only the one typed.
  if (!ConfirmOutputs(outputs)) return;
  // The files the build writes must be writable, as Go checks them.
  for (const QString& f : outputs) {
    // Names ending ".img" are passed over. Every other output goes through PrepareOutputFile, and
    // the first failure stops the action before a command exists.
    if (f.endsWith(QLatin1String(".img"))) continue;
    if (!TAuthoringPreparation::PrepareOutputFile(f)) return;
  }
  // The command has no Qt parent; RunCommand passes its ownership to the manager.
  auto* command = new TCommandVcdXBuild(nullptr, param,
                                        TCommandVcdXBuild::AuthoringOptions({}, m_host.LogSink));
  // The result texts and sounds of Go's image build.
  RunCommand(command, {QStringLiteral("ButtonExecuteXmlClick"),
                       TRunSound::AuthoringFailure,
                       TRunSound::AuthoringSuccess,
                       true,
                       {}});
}

void TPageToolsBuildRip::Rip() {
  if (!ImagerFound() || Running()) return;
  // The description is checked first, as an output: its folder must exist, and ".xml" is appended
  // if missing.
  const QString xml = CheckOutputFile(m_ripXml->text(), QStringLiteral("xml"));
  if (xml.isEmpty()) return;
  m_ripXml->setText(xml);
  // From a disc: the reader or the writer reads it into an image beside the description
  // first; an image already there is not replaced.
  const bool fromDisc = !m_fromImage->isChecked();
  const auto drives = fromDisc ? DrivesOrNothing() : nullptr;
  // A disc source with no drive settings returns without a message.
  if (fromDisc && !drives) return;
  QString image;
  if (fromDisc) {
    // Any existing file of the disc image refuses the rip, without asking to replace it.
    for (const QString& f : DiscRipImage(xml).Files())
      if (QFileInfo::exists(f)) {
        UserInterface().ShowMessage(
            TMsgKind::Error,
            CR +
                FormatS(Tr(QStringLiteral("The file %s exists already: it is not replaced")),
                        Quoted(f)) +
                Blanks(4) + CR);
        return;
      }
  } else {
    // Accepts .bin, .nrg and .cue images, which must exist.
    image = CheckInputFile(m_ripImage->text(),
                           {QStringLiteral("bin"), QStringLiteral("nrg"), QStringLiteral("cue")});
    if (image.isEmpty()) return;
    m_ripImage->setText(image);
  }
  // Only the description is confirmed for replacing; the disc image was refused above if present.
  if (!ConfirmOutputs({xml})) return;
  auto param = std::make_shared<TRipParam>();
  param->Image = image;
  param->XmlFile = xml;
  param->Sector2336 = m_rip2336->isChecked();
  param->NoExtPsd = m_noExtPsd->isChecked();
  param->XmlOnly = m_xmlOnly->isChecked();
  // With "XML only", the detail flags stay as TRipParam sets them, whatever their disabled boxes
  // show.
  if (!param->XmlOnly) {
    param->NoSequences = m_noSequences->isChecked();
    param->NoSegments = m_noSegments->isChecked();
    param->NoFiles = m_noFiles->isChecked();
  }
  param->ImagerVersionText = Discovery().ImagerVersionText;
  const QList<TCommandInterface*> commands =
      fromDisc ? DiscRipCommands(param, drives, m_fromWriter->isChecked(), m_host.LogSink)
               : QList<TCommandInterface*>{new TCommandVcdXRip(
                     nullptr, param, TCommandVcdXRip::RipOptions(xml, m_host.LogSink))};
  // An empty command list means nothing can run; the action ends quietly.
  if (commands.isEmpty()) return;
  // For a disc, shows the image name param now holds after DiscRipCommands.
  if (fromDisc) m_ripImage->setText(param->Image);
  TToolRun run{QStringLiteral("ButtonExecuteRipClick"),
               TRunSound::RipFailure,
               TRunSound::RipSuccess,
               true,
               {}};
  // The callback holds param by shared pointer, so the rip's settings outlive this method until
  // the run ends. Nothing is emitted after a failed run.
  run.Done = [this, param](bool ok) {
    if (!ok) return;
    emit DescriptionRipped(param->XmlFile);
    // A description-only rip has lost its chapter times: it cannot become a project.
    if (param->XmlOnly || param->NoSequences || param->NoSegments) return;
    // The question defaults to No, so the project opens only on an explicit Yes.
    if (UserInterface().Ask(TMsgKind::Confirmation,
                            CR + Tr(QStringLiteral("Open the ripped VideoCD as a project?")) + CR,
                            TMsgButton::Yes | TMsgButton::No, TMsgButton::No) == TMsgButton::Yes)
      emit OpenDescriptionRequested(param->XmlFile);
  };
  RunCommands(commands, std::move(run));
}

// ---- MPEG Tools -------------------------------------------------------------------------------

TPageToolsMpeg::TPageToolsMpeg(TToolsHost host, QWidget* parent)
    : TPageToolsBase(std::move(host), parent) {
  // The page holds an analysis box that takes the spare height, and a DAT conversion box below it.
  setObjectName(QStringLiteral("PageToolsMpeg"));
  auto* layout = new QVBoxLayout(this);

  QGroupBox* analyse = Group(this, "GroupBoxAnalyse");
  SetCaption(analyse, QStringLiteral("Analyze MPEG File"));
  auto* grid = new QGridLayout(analyse);
  m_mpegFile = FileBox("EditMpegFile");
  grid->addWidget(m_mpegFile, 0, 0);
  QPushButton* mpegButton = Button("ButtonMpegFile", QStringLiteral("MPEG file"));
  grid->addWidget(mpegButton, 0, 1);
  m_relaxedAps = CheckBox("CheckBoxRelaxedAps",
                          QStringLiteral("APS (\"Access Point Sector\") constraint relaxed"));
  grid->addWidget(m_relaxedAps, 1, 0);
  m_analyse = Button("ButtonAnalyse", QStringLiteral("Analyse"));
  grid->addWidget(m_analyse, 1, 1);
  m_info = new QPlainTextEdit(analyse);
  m_info->setObjectName(QStringLiteral("MemoMpegInfo"));
  m_info->setReadOnly(true);
  m_info->setLineWrapMode(QPlainTextEdit::NoWrap);
  grid->addWidget(m_info, 2, 0, 1, 2);
  m_warningsLabel = new QLabel(analyse);
  m_warningsLabel->setObjectName(QStringLiteral("LabelWarnings"));
  SetCaption(m_warningsLabel, QStringLiteral("Warnings"));
  grid->addWidget(m_warningsLabel, 3, 0, 1, 2);
  m_warnings = new QPlainTextEdit(analyse);
  m_warnings->setObjectName(QStringLiteral("MemoWarnings"));
  m_warnings->setReadOnly(true);
  m_warnings->setMaximumHeight(80);
  grid->addWidget(m_warnings, 4, 0, 1, 2);
  layout->addWidget(analyse, 1);

  QGroupBox* convert = Group(this, "GroupBoxConvert");
  SetCaption(
      convert,
      QStringLiteral("Convert a MPEG File with Riff header (.dat file) to \"true\" MPEG file"));
  auto* convertGrid = new QGridLayout(convert);
  m_datFile = FileBox("EditDatFile");
  convertGrid->addWidget(m_datFile, 0, 0);
  QPushButton* datButton = Button("ButtonDatFile", QStringLiteral("DAT file"));
  convertGrid->addWidget(datButton, 0, 1);
  m_mpgOutput = FileBox("EditMpgOutput");
  convertGrid->addWidget(m_mpgOutput, 1, 0);
  QPushButton* outButton = Button("ButtonMpgOutput", QStringLiteral("MPEG file"));
  convertGrid->addWidget(outButton, 1, 1);
  m_convert = Button("ButtonConvert", QStringLiteral("Convert"));
  convertGrid->addWidget(m_convert, 2, 1);
  layout->addWidget(convert);

  connect(m_analyse, &QPushButton::clicked, this, &TPageToolsMpeg::Analyse);
  connect(m_convert, &QPushButton::clicked, this, &TPageToolsMpeg::Convert);
  // Editing the name by hand clears results that belong to the old file. setText does not emit
  // textEdited, so the browse button clears the boxes itself.
  connect(m_mpegFile, &QLineEdit::textEdited, this, &TPageToolsMpeg::ClearBoxes);
  connect(mpegButton, &QPushButton::clicked, this, [this] {
    const QString file = BrowseMpeg();
    if (!file.isEmpty()) {
      m_mpegFile->setText(file);
      ClearBoxes();
    }
  });
  connect(datButton, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(
        this,
        FormatS(Tr(QStringLiteral("Open a %s file")),
                QStringLiteral("DAT (or MPEG with Riff header)")),
        QFileInfo(m_datFile->text()).absolutePath(),
        QStringLiteral("DAT File (*.dat *.mpg *.mpeg *.m1p *.m2p *.mmd)"));
    if (!file.isEmpty()) m_datFile->setText(file);
  });
  connect(outButton, &QPushButton::clicked, this, [this] {
    const QString current = m_mpgOutput->text().trimmed();
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("MPEG"),
        current.isEmpty() ? QDir::home().filePath(QStringLiteral("video.mpg")) : current,
        FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("MPG")) + QStringLiteral(" (*.mpg)"));
    if (!file.isEmpty()) m_mpgOutput->setText(WithExtension(file, QStringLiteral("mpg")));
  });
  RefreshEnabled();
}

// Analysis and conversion both need the imager and no run going.
void TPageToolsMpeg::RefreshEnabled() {
  const bool ready = ImagerFound() && !Running();
  m_analyse->setEnabled(ready);
  m_convert->setEnabled(ready);
}

void TPageToolsMpeg::ClearBoxes() {
  m_info->clear();
  m_warnings->clear();
}

// Both texts read back the boxes as last filled by an analysis.
QString TPageToolsMpeg::InformationText() const { return m_info->toPlainText(); }

QString TPageToolsMpeg::WarningsText() const { return m_warnings->toPlainText(); }

QString TPageToolsMpeg::BrowseMpeg() {
  return QFileDialog::getOpenFileName(
      this, FormatS(Tr(QStringLiteral("Open a %s file")), QStringLiteral("MPEG")),
      QFileInfo(m_mpegFile->text()).absolutePath(),
      FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("MPEG")) +
          QStringLiteral(" (*.mpg *.mpeg *.m1p *.m2p *.mmd)"));
}

// Browsing and analysing as one step, with the same guards as Analyse; a cancelled dialog does
// nothing.
void TPageToolsMpeg::BrowseAndAnalyse() {
  if (!ImagerFound() || Running()) return;
  const QString file = BrowseMpeg();
  if (!file.isEmpty()) AnalyseFile(file);
}

// Putting the name in the box first lets Analyse validate it like a typed one.
void TPageToolsMpeg::AnalyseFile(const QString& file) {
  m_mpegFile->setText(file);
  Analyse();
}

void TPageToolsMpeg::Analyse() {
  if (!ImagerFound() || Running()) return;
  // Cleared before validation, so an invalid name leaves both boxes empty.
  ClearBoxes();
  const QString file = CheckInputFile(
      m_mpegFile->text(), {QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("m1p"),
                           QStringLiteral("m2p"), QStringLiteral("mmd")});
  if (file.isEmpty()) return;
  auto param = std::make_shared<TMinfoParam>();
  param->MpegPath = file;
  param->RelaxedAps = m_relaxedAps->isChecked();
  param->Environment.ImagerVersionText = Discovery().ImagerVersionText;
  // Every warning of the analysis also goes to the "Warnings" box.
  const TLogSink sink = [this, next = m_host.LogSink](QObject* sender, const QString& line) {
    if (IsTag(line, QStringLiteral("log")) &&
        TagAttribute(line, QStringLiteral("level")) == LogLevel::Warning)
      m_warnings->appendPlainText(TagText(line, QStringLiteral("log")).trimmed());
    if (next) next(sender, line);
  };
  // Runs when the analysis ends. Warnings collected during a successful run are kept, but cleared
  // after a failure. The summary and an enabled Warnings label appear only for an item that
  // succeeded and was analysed. The failure text takes precedence over the success text, and the
  // sounds are played here because the run itself uses TRunSound::None.
  auto finished = [this](TCommandInterface*, TExecuteStatus& status, bool&, TCommandParam* p) {
    auto* minfo = static_cast<TMinfoParam*>(p);
    m_info->clear();
    if (!status.IsSucceeded()) m_warnings->clear();
    const TMpegFile* item = minfo->Item.get();
    const bool analysed = status.IsSucceeded() && item && item->Analysed();
    m_warningsLabel->setEnabled(analysed);
    if (analysed) m_info->setPlainText(AnalysisSummaryLines(*item).join(QLatin1Char('\n')));
    if (!minfo->FailureText.isEmpty()) {
      UserInterface().PlaySoundCode(static_cast<int>(TRunSound::Failure));
      UserInterface().ShowMessage(TMsgKind::Error, CR + minfo->FailureText);
    } else if (!minfo->SuccessText.isEmpty()) {
      UserInterface().PlaySoundCode(static_cast<int>(TRunSound::Success));
      UserInterface().ShowMessage(TMsgKind::Information, CR + minfo->SuccessText);
    }
  };
  // The log is not opened for an analysis; its results land in the two boxes.
  RunCommand(MakeAnalysisCommand(param, finished, sink),
             {QStringLiteral("AnalyseMpegFile"), TRunSound::None, TRunSound::None, false, {}});
}

void TPageToolsMpeg::Convert() {
  if (!ImagerFound() || Running()) return;
  // "dat" first, then the command's own input extensions without repeats: if those were
  // {"mpg","dat"}, the list becomes {"dat","mpg"}.
  QStringList extensions{QStringLiteral("dat")};
  for (const QString& e : TCommandCdxaToMpeg::InputExtensions())
    if (!extensions.contains(e)) extensions << e;
  const QString input = CheckInputFile(m_datFile->text(), extensions);
  if (input.isEmpty()) return;
  m_datFile->setText(input);
  const QString output = CheckOutputFile(m_mpgOutput->text(), QStringLiteral("mpg"));
  if (output.isEmpty()) return;
  // Reading and writing one file is refused before anything is replaced.
  if (TCommandCdxaToMpeg::SameFile(input, output)) {
    ErrorBox(Tr(QStringLiteral("The files must be different")));
    return;
  }
  if (!ConfirmOutputs({output})) return;
  // The output box is updated only after the user has agreed to replace an existing file.
  m_mpgOutput->setText(output);
  auto param = std::make_shared<TDatToMpgParam>();
  param->InputFile = input;
  param->OutputFile = output;
  param->ImagerVersionText = Discovery().ImagerVersionText;
  RunCommand(
      new TCommandCdxaToMpeg(nullptr, param,
                             TCommandCdxaToMpeg::ConversionOptions({}, m_host.LogSink)),
      {QStringLiteral("ButtonConvertDatClick"), TRunSound::Failure, TRunSound::Success, true, {}});
}
