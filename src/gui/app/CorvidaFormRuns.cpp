// The main window's runs: adding MPEG files, the authoring run behind "Go", and the project
// actions.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "Version.h"
#include "app/CorvidaForm.h"
#include "exec/UserInterface.h"
#include "iso/IsoTree.h"
#include "model/PbcSelection.h"
#include "pages/PageLog.h"
#include "pages/PageMain.h"
#include "pages/PageXmlViewer.h"
#include "platform/Folders.h"
#include "settings/Settings.h"
#include "settings/Translate.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/CommandXml.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

const QString CR = QStringLiteral("\r");
QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

bool SettingOn(const char* name) {
  const TSettings& s = GuiSettings();
  return s.Find(QLatin1String(name)) && s.GetBool(QLatin1String(name));
}

}  // namespace

// ---- Adding MPEG files ------------------------------------------------------------------

void TCorvidaForm::MpegFilesVcdAddRequest(const QStringList& names) {
  if (IsRunning()) return;
  // Whatever asked (Add Files, a drop, the sample project): a full disc takes no more files.
  if (!TAuthoringPreparation::Estimate(*m_files, CollectAuthoringInput()).AcceptsNewFiles()) {
    UserInterface().ShowMessage(
        TMsgKind::Error,
        CR +
            Tr(QStringLiteral(
                "The VideoCD you want to create is too big to fit on a CD-R, even a 99min one")) +
            QLatin1Char('.') + Blanks(5) + CR);
    return;
  }
  EnableUserInterface(false, QStringLiteral("MpegFilesVcdAddRequest1"));
  TPbcSelection::BeginUpdate();
  m_addBatchRunning = true;
  m_main->SetAddBatchRunning(true);

  QStringList kept;
  for (const QString& name : names) {
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("mpeg") || ext == QLatin1String("mpg") ||
        ext == QLatin1String("m1p") || ext == QLatin1String("m2p") || ext == QLatin1String("mmd"))
      kept << name;
  }
  TMinfoEnvironment environment;
  environment.ImagerVersionText = Discovery().ImagerVersionText;
  environment.WaitingIndicator = [this](bool on) {
    if (on)
      StartWaiting(Tr(QStringLiteral("Please wait")) + QStringLiteral("..."));
    else
      StopWaiting();
  };
  const QList<TCommandInterface*> commands = MakeAnalysisBatch(
      kept, m_main->RelaxTicked(), environment,
      [this](TCommandInterface* sender, TExecuteStatus& status, bool& continueRun, TCommandParam*) {
        AddAnalysedMpeg(sender, status, continueRun);
      },
      [this](QObject*, const QString& line) { LogLine(line); });
  for (TCommandInterface* command : commands) {
    auto* analysis = static_cast<TCommandVcdXMinfo*>(command);
    if (QFileInfo(analysis->Param().MpegPath).size() < TCommandVcdXMinfo::CancellableFromBytes)
      command->Cancellable = false;
    m_manager.Add(command);
  }
  EnableUserInterface(true, QStringLiteral("MpegFilesVcdAddRequest2"));
  m_log->ClearLog();
  if (commands.isEmpty()) {
    EndOfAddBatch();
    return;
  }
  m_manager.Run(
      QStringLiteral("MpegFilesVcdAddRequest"), false, false, false, 2, 2,
      [this](TCommandsManager*, bool) { EndOfAddBatch(); }, {}, m_log->CommandLines());
}

void TCorvidaForm::EndOfAddBatch() {
  TPbcSelection::EndUpdate();
  m_addBatchRunning = false;
  m_main->SetAddBatchRunning(false);
}

void TCorvidaForm::AddAnalysedMpeg(TCommandInterface* sender, TExecuteStatus& status,
                                   bool& continueRun) {
  auto* analysis = static_cast<TCommandVcdXMinfo*>(sender);
  TMinfoParam& param = analysis->Param();
  bool refused = true;
  bool askContinue = false;
  TMpegFile* item = param.Item.get();
  if (status.IsSucceeded() && item && item->Analysed()) {
    MpegChecks::TAcceptanceInput input;
    input.Type = CurrentType();
    input.System = CurrentTvSystem();
    input.NbItems = m_files->Count();
    input.NbSequences = m_files->NbSequences();
    input.NbSegments = m_files->NbSegments();
    input.ExpertMode = m_expertMode;
    input.ComplianceChecks = m_main->ComplianceTicked();
    input.NoBadPacketsWarning = SettingOn("NoBadPacketsWarning");
    input.DoNotShowHighSvcdBitRateAgain = SettingOn("DoNotShowHighSvcdBitRateAgain");
    refused = !MpegChecks::AcceptAnalysedMpeg(*item, input);
    if (input.TvSystemChanged) SetTvSystem(input.System);
    if (input.DoNotShowHighSvcdBitRateAgain != SettingOn("DoNotShowHighSvcdBitRateAgain"))
      GuiSettings().SetValue(QStringLiteral("DoNotShowHighSvcdBitRateAgain"),
                             input.DoNotShowHighSvcdBitRateAgain);
    askContinue = refused && continueRun;
  } else if (!status.IsSucceeded() && !status.IsCancelled()) {
    askContinue = continueRun || param.RejectedNotLast;
  } else if (status.IsCancelled()) {
    continueRun = false;
  }
  if (refused && !param.FailureText.isEmpty())
    UserInterface().ShowMessage(TMsgKind::Error, CR + param.FailureText);
  if (!refused && !param.WarningsText.isEmpty())
    UserInterface().ShowMessage(TMsgKind::Information, param.WarningsText);
  if (!refused) {
    TMpegFile* taken = param.TakeItem();
    if (!m_files->Add(taken))
      delete taken;
    else
      m_main->ItemAddedDuringBatch(taken);
  }
  if (askContinue && continueRun) {
    const TMsgButton answer =
        UserInterface().Ask(TMsgKind::Confirmation, Tr(QStringLiteral("Do you want to continue ?")),
                            TMsgButton::Yes | TMsgButton::No, TMsgButton::Yes);
    if (answer == TMsgButton::No) continueRun = false;
  }
}

// ---- Authoring --------------------------------------------------------------------------

void TCorvidaForm::StartAuthoringRun() {
  if (IsRunning()) return;
  EnableUserInterface(false, QStringLiteral("GoVcdCreation1"));
  m_authoring.OutputName = m_main->OutputBoxText().trimmed();
  RefreshSizeBar();
  const TAuthoringInput input = CollectAuthoringInput();
  // Made here, when a run needs it, not at every refresh of the size bar.
  QDir().mkpath(input.TempFolder);
  std::unique_ptr<TVcdProperties> snapshot = m_authoring.Prepare(*m_files, input);
  if (!snapshot) {
    EnableUserInterface(true, QStringLiteral("GoVcdCreation2"));
    m_main->ShowOutputName(m_authoring.OutputName);
    return;
  }
  auto info = std::make_shared<TXmlGenerationInfo>();
  info->Properties = std::shared_ptr<TVcdProperties>(snapshot.release());
  info->OnXmlGenerated = [this](QObject*, const QString& text) { m_xml->ShowXml(text); };
  const TVcdProperties& p = *info->Properties;
  auto sink = [this](QObject*, const QString& line) { LogLine(line); };
  m_manager.Add(new TCommandXml(this, info, TCommandXml::AuthoringOptions(sink)));
  if (p.XmlOnly) {
    m_authoring.OutputName = p.XmlFileName;
  } else {
    const bool toc = p.CdImageType == CdImageType::Toc || p.CdImageType == CdImageType::Toast;
    m_authoring.OutputName =
        p.OutputBaseName + (toc ? QStringLiteral(".toc") : QStringLiteral(".bin"));
    auto build = std::make_shared<TBuildParam>();
    build->XmlFile = p.XmlFileName;
    build->OutputBase = p.OutputBaseName;
    build->As2336 = p.CdImageAs2336;
    build->LogVerbose = p.LogVerbose;
    build->ImageType = p.CdImageType;
    build->LongBinNameOnly = SettingOn("Expert_LongBinNameOnly");
    build->ImagerVersionText = Discovery().ImagerVersionText;
    const CdImageType type = p.CdImageType;
    const bool moreFollows = false;  // no drive: nothing is burned after the build yet
    m_manager.Add(new TCommandVcdXBuild(
        this, build,
        TCommandVcdXBuild::AuthoringOptions(
            [build, type, moreFollows](TCommandInterface*, TExecuteStatus& status,
                                       bool& continueRun, TCommandParam*) {
              if (!status.IsSucceeded()) {
                continueRun = false;
                return;
              }
              if (!build->ChaptersMerged) return;
              QString a =
                  Tr(QStringLiteral("Attention: one or more chapters have the same entry point")) +
                  QStringLiteral(" (") + Tr(QStringLiteral("See the detailled log")) +
                  QLatin1Char(')');
              a.replace(QStringLiteral("detailled"), QStringLiteral("detailed"));
              const QString b =
                  Tr(QStringLiteral(
                      "To avoid this, change your chapters or relax the ASP constraints")) +
                  Blanks(7);
              if (!moreFollows) {
                UserInterface().ShowMessage(TMsgKind::Warning, a + CR + b + CR);
              } else if (type == CdImageType::AdvCue) {
                UserInterface().ShowMessage(
                    TMsgKind::Warning,
                    a + CR + b + CR + CR +
                        Tr(QStringLiteral(
                            "CDRDAO will not accept to burn the VideoCD,^Change the CD image type "
                            "to \"CDRDAO TOC\" if you really want to burn it")) +
                        Blanks(7) + CR);
                continueRun = false;
              } else if (UserInterface().Ask(
                             TMsgKind::Warning,
                             a + CR + b + CR + CR +
                                 Tr(QStringLiteral("NB: You may encounter burning problems...")) +
                                 Blanks(7) + CR + Tr(QStringLiteral("Do you want to continue ?")) +
                                 Blanks(7) + CR,
                             TMsgButton::Yes | TMsgButton::No, TMsgButton::Yes) == TMsgButton::No) {
                continueRun = false;
              }
            },
            sink)));
  }
  m_main->ShowOutputName(m_authoring.OutputName);
  ShowPage(PageLogCode);
  EnableUserInterface(true, QStringLiteral("GoVcdCreation3"));
  m_log->ClearLog();
  // After the success box of an image build, the window offers to open the image's folder.
  TCommandsManager::TAllDone offer;
  if (!p.XmlOnly) {
    const QString image = m_authoring.OutputName;
    offer = [this, image](TCommandsManager*, bool allSucceeded) {
      if (allSucceeded) QTimer::singleShot(0, this, [this, image] { OfferImageFolder(image); });
    };
  }
  m_manager.Run(QStringLiteral("GoVcdCreation"), true, false,
                !m_expertMode && (m_authoring.Burn || m_authoring.Simulate), 4, 3, std::move(offer),
                {}, m_log->CommandLines());
}

// ---- Project actions --------------------------------------------------------------------

bool TCorvidaForm::NewProject() {
  if (IsRunning()) return false;
  ShowPage(PageMain);
  if (m_projectModified && m_files->Count() > 0 && !AskSaveChanges(true)) return false;
  m_projectFileName.clear();
  m_projectNameConfirmed = false;
  m_files->Clear();
  if (!m_expertMode) {
    const TSettings& s = GuiSettings();
    m_main->SetXmlOnly(s.GetBool(QStringLiteral("XmlOnly")));
    m_main->SetComplianceChecks(s.GetBool(QStringLiteral("PerformComplianceChecks")));
    m_main->SetRelaxedAps(s.GetBool(QStringLiteral("RelaxAPS")));
  }
  SetVolumeLabel(CurrentType() == VideoCdType::Svcd10 ? QStringLiteral("SUPER_VIDEOCD")
                                                      : QStringLiteral("VIDEOCD"));
  m_main->TypeChanged(false);
  m_main->ListDependentControls();
  EnableUserInterface(true, QStringLiteral("NewProject"));
  SetProjectModified(false);
  return true;
}

bool TCorvidaForm::OpenProject(const QString& fileName) {
  if (IsRunning()) return false;
  if (m_projectModified && m_files->Count() > 0 && !AskSaveChanges(false)) return false;
  QString name = fileName;
  if (name.isEmpty()) {
    const QString product = QStringLiteral(CORVIDA_PRODUCT_NAME);
    name = QFileDialog::getOpenFileName(
        this,
        QLatin1Char('"') + FormatS(Tr(QStringLiteral("%s project")), product) + QLatin1Char('"'),
        m_projectFileName.isEmpty() ? m_lastOutputFolder
                                    : QFileInfo(m_projectFileName).absolutePath(),
        FormatS(Tr(QStringLiteral("%s project file")), product) + QStringLiteral(" (*.cpj)"));
    if (name.isEmpty()) return false;
  }
  // Read first: a refused file leaves the current project as it is.
  TProjectDocument doc;
  if (const auto error = ReadProjectFile(name, doc)) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + error->Message());
    return false;
  }
  EnableUserInterface(false, QStringLiteral("OpenProject"));
  StartWaiting(Tr(QStringLiteral("Please wait")) + QStringLiteral("..."));
  m_files->Clear();
  TVcdProperties properties;
  TProjectLoadTarget target;
  target.MpegFiles = m_files;
  target.Properties = &properties;
  target.Analyser = [this](TMpegFile& item, QString& refusal) {
    return AnalyseSynchronously(item, m_main->RelaxTicked(), refusal,
                                [this](QObject*, const QString& line) { LogLine(line); });
  };
  TPbcSelection::BeginUpdate();
  const TProjectLoadResult result = RestoreProject(doc, target);
  TPbcSelection::EndUpdate();
  StopWaiting();
  m_projectFileName = QFileInfo(name).absoluteFilePath();
  m_projectNameConfirmed = false;
  m_main->SetUpdatingControls(true);
  SetVideoCdType(properties.VideoCdType);
  SetTvSystem(properties.TvSystem);
  m_main->SetPbcTicked(properties.PbcEnabled);
  m_main->SetComplianceChecks(properties.ComplianceChecks);
  m_main->SetRelaxedAps(properties.RelaxedAps);
  m_main->SetUpdatingControls(false);
  m_main->TypeChanged(false);
  if (properties.ExpertMode != m_expertMode) SetExpertMode(properties.ExpertMode, false);
  SetXmlOnly(properties.XmlOnly);
  SetImageType(properties.CdImageType);
  SetVolumeLabel(properties.VolumeId);
  if (!properties.OutputBaseName.isEmpty() && m_expertMode)
    SetOutputName(properties.OutputBaseName + QLatin1Char('.') +
                  MainOutputExtension(properties.XmlOnly, properties.CdImageType));
  EnableUserInterface(true, QStringLiteral("OpenProject"));
  m_main->ListDependentControls();
  RefreshSizeBar();
  AddRecent(m_projectFileName);
  SetProjectModified(false);
  return result.Loaded();
}

bool TCorvidaForm::SaveProject() {
  if (IsRunning()) return false;
  if (m_projectFileName.isEmpty()) return SaveProjectAs();
  m_projectNameConfirmed = true;
  const QString name =
      m_authoring.CheckOutputName(m_projectFileName, ProjectFile::Extension, false);
  if (name.isEmpty()) return false;
  const TAuthoringInput input = CollectAuthoringInput();
  TVcdProperties p;
  TAuthoringPreparation::FillOptions(input, p);
  // The project keeps the box as it is, even outside expert mode where a run ignores it.
  p.XmlOnly = m_main->XmlOnlyTicked();
  p.MpegFiles = m_files;
  if (m_files->NbSequences() == 0 && m_files->NbSegments() > 0)
    p.OnlySegmentsSequenceFile = StockVideoPath(p.TvSystem, p.VideoCdType);
  p.EmptySegmentFolder = p.AlwaysSegmentFolder && m_files->NbSegments() == 0;
  if (m_expertMode) {
    const QFileInfo out(m_authoring.OutputName);
    p.OutputBaseName = out.path() + QLatin1Char('/') + out.completeBaseName();
  }
  StartWaiting(Tr(QStringLiteral("Please wait")) + QStringLiteral("..."));
  QString error;
  const bool saved = ProjectFile::SaveProject(name, p, &error);
  StopWaiting();
  if (!saved) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + error);
    return false;
  }
  m_projectFileName = name;
  AddRecent(name);
  SetProjectModified(false);
  EnableUserInterface(m_uiEnabled, QStringLiteral("Saved"));
  return true;
}

bool TCorvidaForm::SaveProjectAs(const QString& fileName) {
  if (IsRunning()) return false;
  QString name = fileName;
  if (name.isEmpty()) {
    const QString product = QStringLiteral(CORVIDA_PRODUCT_NAME);
    const QString word =
        QLatin1Char('"') + FormatS(Tr(QStringLiteral("%s project")), product) + QLatin1Char('"');
    QString start = m_projectFileName;
    if (start.isEmpty())
      start = (m_lastOutputFolder.isEmpty() ? QDir::homePath() : m_lastOutputFolder) +
              QStringLiteral("/videocd.cpj");
    name = QFileDialog::getSaveFileName(
        this, FormatS(Tr(QStringLiteral("Save %s file to")), word), start,
        FormatS(Tr(QStringLiteral("%s file")), word) + QStringLiteral(" (*.cpj)"));
    if (name.isEmpty()) return false;
  }
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".cpj");
  m_lastOutputFolder = QFileInfo(name).absolutePath();
  m_projectFileName = name;
  return SaveProject();
}

void TCorvidaForm::RunCommandsAtStart(const QString& pendingProject) {
  if (IsRunning()) return;
  m_manager.Run(QStringLiteral("CommandsAtStart"), true, true, false, 0, 0,
                [this, pendingProject](TCommandsManager*, bool) {
                  if (pendingProject.isEmpty()) StartPeripheryTasks();
                  // Opened from the event loop, once the run has fully ended.
                  if (!pendingProject.isEmpty())
                    QTimer::singleShot(0, this,
                                       [this, pendingProject] { OpenPendingFile(pendingProject); });
                });
}

void TCorvidaForm::RunSingleCommand(TCommandInterface* command, int failureSound, int successSound,
                                    TCommandsManager::TAllDone onAllDone, bool showLog) {
  if (IsRunning() || !command) return;
  if (showLog) ShowPage(PageLogCode);
  m_log->ClearLog();
  command->SetLogSink([this](QObject*, const QString& line) { LogLine(line); });
  m_manager.Add(command);
  m_manager.Run(QStringLiteral("RunSimpleCommand.") + command->Name(), true, false, false,
                failureSound, successSound, std::move(onAllDone), {}, m_log->CommandLines());
}

void TCorvidaForm::OpenPendingFile(const QString& projectFile) {
  if (projectFile.isEmpty() || !QFileInfo::exists(projectFile)) return;
  if (IsRunning()) {
    // Opened once the run is over.
    QTimer::singleShot(500, this, [this, projectFile] { OpenPendingFile(projectFile); });
    return;
  }
  OpenProject(projectFile);
}

void TCorvidaForm::OpenSampleProject() {
  if (IsRunning()) return;
  const QString folder = Folders::DataSubFolder(QStringLiteral("Sample"));
  const QStringList files =
      QDir(folder).entryList({QStringLiteral("*.mpg")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) {
    UserInterface().ShowMessage(TMsgKind::Error,
                                CR + Tr(QStringLiteral("The sample project is not installed.")));
    return;
  }
  if (!NewProject()) return;
  SetVideoCdType(VideoCdType::Vcd20);
  SetTvSystem(TvSystem::Pal);
  SetPbc(true);
  QStringList paths;
  for (const QString& f : files) paths << folder + f;
  m_files->RequestAdd(paths);
}

void TCorvidaForm::OfferImageFolder(const QString& imageFile) {
  const QString folder = QFileInfo(imageFile).absolutePath();
  if (!QFileInfo(folder).isDir()) return;
  const TMsgButton answer = UserInterface().Ask(
      TMsgKind::Confirmation,
      CR + Tr(QStringLiteral("The CD image is in the folder")) + QStringLiteral(":") + CR + CR +
          QStringLiteral("  ") + QDir::toNativeSeparators(folder) + CR + CR +
          Tr(QStringLiteral("Do you want to open this folder ?")) + Blanks(7) + CR,
      TMsgButton::Yes | TMsgButton::No, TMsgButton::No);
  if (answer == TMsgButton::Yes && OpenFolder) OpenFolder(folder);
}
