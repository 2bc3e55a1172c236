// The main window's runs: adding MPEG files, the authoring run behind "Go", and the project
// actions.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QLockFile>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "Version.h"
#include "app/CorvidaForm.h"
#include "base/TextHelpers.h"
#include "exec/UserInterface.h"
#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "model/MpegFile.h"
#include "model/PbcSelection.h"
#include "model/VolumeLabel.h"
#include "pages/PageCdTools.h"
#include "pages/PageChapters.h"
#include "pages/PageIsoFiles.h"
#include "pages/PageLog.h"
#include "pages/PageMain.h"
#include "pages/PageNavigation.h"
#include "pages/PageOptions.h"
#include "pages/PageTools.h"
#include "pages/PageXmlViewer.h"
#include "platform/Folders.h"
#include "settings/Settings.h"
#include "settings/Translate.h"
#include "settings/TypedSettings.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ImportDescription.h"
#include "vcdimager/ProjectAnalyses.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/ProjectMissingItems.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

// A setting that is absent counts as off, so GetBool is only read for names the settings actually
// hold.
bool SettingOn(const char* name) {
  const TSettings& s = GuiSettings();
  return s.Find(QLatin1String(name)) && s.GetBool(QLatin1String(name));
}

// Why the add path does not take a file: empty for a name with one of the MPEG extensions
// (its analysis then judges the content).
QString AddRefusal(const QString& name) {
  // The extension test comes first, so a name ending in an MPEG extension is passed on even if it
  // is a folder or does not exist. Its analysis then fails.
  if (MpegTexts::IsMpegExtension(name)) return {};
  const QFileInfo info(name);
  if (info.isDir()) return Tr(QStringLiteral("a folder: add the MPEG files it holds"));
  if (!info.exists()) return Tr(QStringLiteral("the file does not exist"));
  // The suffix is lowercased so it matches the format names that QImageReader reports. A file
  // without a suffix is never taken for a picture.
  const QByteArray ext = info.suffix().toLower().toLatin1();
  if (!ext.isEmpty() && QImageReader::supportedImageFormats().contains(ext))
    return Tr(QStringLiteral("a picture: make an MPEG still of it on the Picture Encoder page"));
  return Tr(QStringLiteral("not an MPEG stream: convert it first"));
}

}  // namespace

// ---- Adding MPEG files ------------------------------------------------------------------

TMinfoEnvironment TCorvidaForm::AnalysisEnvironment() {
  // Builds the environment shared by every analysis of one batch or project load.
  TMinfoEnvironment environment;
  environment.ImagerVersionText = Discovery().ImagerVersionText;
  environment.NoMpegAnalyseStorage = TypedSettings::NoMpegAnalyseStorage(GuiSettings());
  // Several analyses run at once: the indicator goes once the last of them has ended.
  auto shown = std::make_shared<int>(0);
  environment.WaitingIndicator = [this, shown](bool on) {
    if (on) {
      ++*shown;
      StartWaiting(Tr(QStringLiteral("Please wait")) + QStringLiteral("..."));
    } else if (*shown > 0 && --*shown == 0) {
      StopWaiting();
    }
  };
  return environment;
}

// Sorts the names into refused ones and ones worth analysing. It queues one analysis command per
// kept file and runs them all in one manager run. Each finished analysis goes through
// AddAnalysedMpeg, and EndOfAddBatch closes the batch either at once, when nothing was queued, or
// from OnAllDone.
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
  // PBC selection updates stay held until EndOfAddBatch. Both exits below reach it, so every
  // BeginUpdate is paired with an EndUpdate.
  TPbcSelection::BeginUpdate();
  m_addBatchRunning = true;
  m_main->SetAddBatchRunning(true);

  QStringList kept;
  QStringList refused;
  for (const QString& name : names) {
    const QString why = AddRefusal(name);
    if (why.isEmpty())
      kept << name;
    else
      refused << QDir::toNativeSeparators(name) + QStringLiteral(": ") + why;
  }
  const TMinfoEnvironment environment = AnalysisEnvironment();
  const QList<TCommandInterface*> commands = MakeAnalysisBatch(
      kept, m_main->RelaxTicked(), environment,
      [this](TCommandInterface* sender, TExecuteStatus& status, bool& continueRun, TCommandParam*) {
        AddAnalysedMpeg(sender, status, continueRun);
      },
      [this](QObject*, const QString& line) { LogLine(line); });
  for (TCommandInterface* command : commands) {
    auto* analysis = static_cast<TCommandVcdXMinfo*>(command);
    // Files under the threshold cannot be cancelled. A file that cannot be read has a size of 0
    // and falls under it too.
    if (QFileInfo(analysis->Param().MpegPath).size() < TCommandVcdXMinfo::CancellableFromBytes)
      command->Cancellable = false;
    m_manager.Add(command);
  }
  EnableUserInterface(true, QStringLiteral("MpegFilesVcdAddRequest2"));
  // The log is cleared before the refusals are written to it, so the refusals stay in the log for
  // this batch.
  m_log->ClearLog();
  if (!refused.isEmpty()) ReportRefusedFiles(refused);
  if (commands.isEmpty()) {
    EndOfAddBatch();
    return;
  }
  TRunOptions options;
  options.RunName = QStringLiteral("MpegFilesVcdAddRequest");
  // One failing file does not stop the others, and the same sound plays whether the batch
  // succeeded or failed.
  options.StopOnFailure = false;
  options.FailureSound = TRunSound::AddMpegEnded;
  options.SuccessSound = TRunSound::AddMpegEnded;
  options.OnAllDone = [this](TCommandsManager*, bool) { EndOfAddBatch(); };
  options.CommandLines = m_log->CommandLines();
  // The files' analyses run side by side; their acceptance and questions keep the files' order.
  options.Slots = TRunOptions::OneSlotPerCore;
  m_manager.Run(std::move(options));
}

// The log gets every refused line. The message box lists at most 15, so 20 refusals show 15 lines
// followed by "... and 5 more".
void TCorvidaForm::ReportRefusedFiles(const QStringList& refused) {
  const QString heading = Tr(QStringLiteral("These files were not added")) + QLatin1Char(':');
  m_log->AddLog(TLogKind::Warning, heading);
  for (const QString& line : refused) m_log->AddLog(TLogKind::Warning, QStringLiteral("  ") + line);
  // The box names the first ones; the log keeps them all.
  constexpr int shown = 15;
  QString text = CR + heading + CR + CR;
  for (const QString& line : refused.mid(0, shown)) text += QStringLiteral("  ") + line + CR;
  if (refused.size() > shown)
    text += QStringLiteral("  ") +
            FormatS(Tr(QStringLiteral("... and %s more (see the log)")),
                    QString::number(refused.size() - shown)) +
            CR;
  UserInterface().ShowMessage(TMsgKind::Warning, text);
}

void TCorvidaForm::EndOfAddBatch() {
  TPbcSelection::EndUpdate();
  m_addBatchRunning = false;
  m_main->SetAddBatchRunning(false);
}

// Called once for each finished analysis. The file is refused by default and is only accepted when
// the analysis succeeded on an analysed item and the checks pass. An accepted item's ownership
// moves out of the command. If the file list rejects it, it is deleted here.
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
    // These counts describe the disc before this file is added.
    input.NbItems = m_files->Count();
    input.NbSequences = m_files->NbSequences();
    input.NbSegments = m_files->NbSegments();
    input.ExpertMode = m_expertMode;
    input.ComplianceChecks = m_main->ComplianceTicked();
    input.UpdateScanOffsets =
        CurrentType() == VideoCdType::Svcd10 && m_discOptions.UpdateScanOffsets;
    MpegChecks::ReadWarningSettings(input, GuiSettings());
    refused = !MpegChecks::AcceptAnalysedMpeg(*item, input);
    // The checks may switch the TV system to match the file, and the window then takes that
    // change.
    if (input.TvSystemChanged) SetTvSystem(input.System);
    // The setting is written only when the answer differs. Because an absent setting reads as off,
    // a false answer does not create it.
    if (input.DoNotShowHighSvcdBitRateAgain != SettingOn("DoNotShowHighSvcdBitRateAgain"))
      GuiSettings().SetValue(QStringLiteral("DoNotShowHighSvcdBitRateAgain"),
                             input.DoNotShowHighSvcdBitRateAgain);
    askContinue = refused && continueRun;
  } else if (!status.IsSucceeded() && !status.IsCancelled()) {
    // A failed analysis asks whether to continue when the run is still going or when the command
    // marks the file as not the last.
    askContinue = continueRun || param.RejectedNotLast;
  } else if (status.IsCancelled()) {
    continueRun = false;
  }
  if (refused && !param.FailureText.isEmpty())
    UserInterface().ShowMessage(TMsgKind::Error, CR + param.FailureText);
  if (!refused && !param.WarningsText.isEmpty())
    UserInterface().ShowMessage(TMsgKind::Information, param.WarningsText);
  if (!refused) {
    // TakeItem gives up ownership, so from here on this code must either hand the item to the list
    // or delete it.
    TMpegFile* taken = param.TakeItem();
    if (!m_files->Add(taken))
      delete taken;
    else
      m_main->ItemAddedDuringBatch(taken);
  }
  // continueRun is checked again so that no question appears once the run has stopped. Yes is the
  // default answer.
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
  // The output name, the size bar and the ISO folders are all refreshed before the input is
  // collected, so the input reflects them.
  m_authoring.OutputName = m_main->OutputBoxText().trimmed();
  RefreshSizeBar();
  RebuildIsoFolders();
  const TAuthoringInput input = CollectAuthoringInput();
  // Made here, when a run needs it, not at every refresh of the size bar.
  if (input.UseTemporaryName) QDir().mkpath(input.TempFolder);
  // Cleared before the checks: a note of theirs (a free space that cannot be read) stays.
  m_log->ClearLog();
  m_run.Settings.LogSink = [this](QObject*, const QString& line) { LogLine(line); };
  m_run.Settings.CommandLines = m_log->CommandLines();
  m_run.Settings.LongBinNameOnly = SettingOn("Expert_LongBinNameOnly");
  m_run.Settings.ImagerVersionText = Discovery().ImagerVersionText;
  // The burn sequence follows the build when a writer is selected (Simulate/Burn decide).
  m_run.Settings.Writer = WriterForRun();
  m_run.Settings.Burn = BurnChoices();
  // If the run refuses to start, the interface is enabled again and the output box gets back the
  // trimmed name.
  if (!m_run.Start(*m_files, input)) {
    EnableUserInterface(true, QStringLiteral("GoVcdCreation2"));
    m_main->ShowOutputName(m_authoring.OutputName);
  }
}

// ---- Project actions --------------------------------------------------------------------

bool TCorvidaForm::NewProject() {
  if (IsRunning()) return false;
  ShowPage(PageMain);
  if (m_projectModified && !AskSaveChanges(true)) return false;
  m_projectFileName.clear();
  m_projectStampFile.clear();
  m_projectStamp.clear();
  m_projectNameConfirmed = false;
  m_projectItemsLost = 0;
  m_files->Clear();
  // The options no control of the main page shows start again from a new disc's.
  const VideoCdType type = CurrentType();
  m_discOptions = TDiscOptions();
  m_discOptions.CdImageAs2336 = TypedSettings::Use2336BytesForImage(GuiSettings());
  m_options->ResetPage();
  m_options->ShowOptions();
  m_isoFiles->ResetPage();
  m_chapters->ResetPage();
  m_navigation->ResetPage();
  // Outside expert mode, the three main-page boxes go back to the values in the settings. In
  // expert mode they keep their state.
  if (!m_expertMode) {
    const TSettings& s = GuiSettings();
    m_main->SetXmlOnly(s.GetBool(QStringLiteral("XmlOnly")));
    m_main->SetComplianceChecks(s.GetBool(QStringLiteral("PerformComplianceChecks")));
    m_main->SetRelaxedAps(s.GetBool(QStringLiteral("RelaxAPS")));
  }
  SetVolumeLabel(::VolumeLabel::DefaultFor(type));
  m_main->TypeChanged(false);
  m_main->ListDependentControls();
  RebuildIsoFolders();
  EnableUserInterface(true, QStringLiteral("NewProject"));
  SetProjectModified(false);
  return true;
}

bool TCorvidaForm::OpenProject(const QString& fileName) {
  if (IsRunning()) return false;
  if (m_projectModified && !AskSaveChanges(false)) return false;
  QString name = fileName;
  if (name.isEmpty()) {
    const QString product = QStringLiteral(CORVIDA_PRODUCT_NAME);
    // The dialog opens in the current project's folder, or in the last output folder when no
    // project file is named.
    name = QFileDialog::getOpenFileName(
        this,
        QLatin1Char('"') + FormatS(Tr(QStringLiteral("%s project")), product) + QLatin1Char('"'),
        m_projectFileName.isEmpty() ? m_lastOutputFolder
                                    : QFileInfo(m_projectFileName).absolutePath(),
        FormatS(Tr(QStringLiteral("%s project file")), product) + QStringLiteral(" (*.cpj)"));
    if (name.isEmpty()) return false;
  }
  // Read first: a refused file leaves the current project as it is.
  auto doc = std::make_shared<TProjectDocument>();
  if (const auto error = ReadProjectFile(name, *doc)) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + error->Message());
    return false;
  }
  // An absolute path is stored, so later saves and recent-file entries do not depend on the
  // working directory.
  return StartProjectLoad(doc, QFileInfo(name).absoluteFilePath());
}

bool TCorvidaForm::OpenDescription(const QString& xmlFile) {
  if (IsRunning()) return false;
  if (m_projectModified && !AskSaveChanges(false)) return false;
  auto doc = std::make_shared<TProjectDocument>();
  QString error;
  std::optional<ELoadProjectError> refused = ImportDescription::Read(xmlFile, *doc);
  // Linking runs only after a successful read, and its error text is wrapped as the same kind of
  // load error.
  if (!refused && !ImportDescription::LinkDiscNames(*doc, xmlFile, &error))
    refused = ELoadProjectError(error);
  if (refused) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + refused->Message());
    return false;
  }
  // An imported disc is a new, unnamed project: Save asks where it goes.
  return StartProjectLoad(doc, QString());
}

// Resolves missing items, queues one analysis per project item, and runs them. m_loadingProject is
// true while items are resolved, false while the manager's run stands for the load, and true again
// from OnAllDone until EndProjectLoad. Returns true once the run has started, not once the project
// is loaded.
bool TCorvidaForm::StartProjectLoad(const std::shared_ptr<TProjectDocument>& doc,
                                    const QString& absolute) {
  // Files that moved are located or removed by the user's word, before anything changes.
  m_loadingProject = true;
  const TMissingItemsOutcome missing = ResolveMissingItems(*doc);
  if (missing.Cancelled) {
    EndProjectLoad(false);
    return false;
  }
  // The load is a run: the analyses go through the command manager while the window stays
  // responsive (Cancel stops them, and the current project stays as it was); the restore
  // follows once they have all ended.
  EnableUserInterface(false, QStringLiteral("OpenProject"));
  auto analyses = std::make_shared<TProjectAnalyses>();
  const TMinfoEnvironment environment = AnalysisEnvironment();
  const QList<TCommandInterface*> commands =
      analyses->MakeCommands(ProjectItemFiles(*doc), doc->Properties.RelaxedAps, environment,
                             [this](QObject*, const QString& line) { LogLine(line); });
  for (TCommandInterface* command : commands) m_manager.Add(command);
  m_log->ClearLog();
  // The counts are copied out because missing is local to this call, while the callback runs
  // later.
  const int removed = static_cast<int>(missing.Removed.size());
  const bool located = !missing.Located.isEmpty();
  m_loadingProject = false;  // the manager's run stands for the load from here on
  TRunOptions options;
  options.RunName = QStringLiteral("OpenProject");
  options.StopOnFailure = false;
  // Even with no items to analyse, OnAllDone still fires, so the restore always takes place.
  options.RunEvenIfEmpty = true;
  options.CommandLines = m_log->CommandLines();
  options.Slots = TRunOptions::OneSlotPerCore;
  options.OnAllDone = [this, doc, analyses, absolute, removed, located](TCommandsManager*, bool) {
    // Restored from the event loop, once the run has fully ended.
    m_loadingProject = true;
    QTimer::singleShot(0, this, [this, doc, analyses, absolute, removed, located] {
      // A cancel sent during the analyses ends the load and keeps the current project.
      if (m_cancelSent) {
        EndProjectLoad(false);
        return;
      }
      RestoreLoadedProject(*doc, absolute, analyses->Analyser(), removed, located);
    });
  };
  m_manager.Run(std::move(options));
  return true;
}

// Replaces the window's project with the loaded document. An empty fileName marks an imported
// description: its items get the add checks, it has no stamp, and it is marked modified. Every
// path ends in EndProjectLoad.
void TCorvidaForm::RestoreLoadedProject(const TProjectDocument& doc, const QString& fileName,
                                        const TProjectItemAnalyser& analyser, int itemsRemoved,
                                        bool locatedItems) {
  EnableUserInterface(false, QStringLiteral("OpenProject"));
  m_files->Clear();
  m_isoTree.Clear();
  m_isoTree.SetHasCdromRoot(true);
  // The tree's generated folders for the file's disc first, as the restore expects them.
  IsoDiscFolders::RebuildAll(
      m_isoTree, *m_files,
      IsoDiscFolders::OptionsFor(doc.Properties.Options(),
                                 Folders::DataSubFolder(QStringLiteral("Cdi"))));
  TVcdProperties properties;
  TProjectLoadTarget target;
  target.MpegFiles = m_files;
  target.IsoTree = &m_isoTree;
  target.Properties = &properties;
  target.Analyser = analyser;
  // Imported items are checked against the document's own type and TV system, not the window's.
  if (fileName.isEmpty()) {
    // An imported description's items pass the checks of files added here.
    MpegChecks::TAcceptanceInput input;
    input.Type = doc.Properties.VideoCdType;
    input.System = doc.Properties.TvSystem;
    input.ExpertMode = m_expertMode;
    input.ComplianceChecks = m_main->ComplianceTicked();
    input.UpdateScanOffsets =
        doc.Properties.VideoCdType == VideoCdType::Svcd10 && doc.Properties.UpdateScanOffsets;
    MpegChecks::ReadWarningSettings(input, GuiSettings());
    target.Analyser = ImportDescription::WithAddChecks(analyser, input, *m_files);
  }
  // The update hold brackets only the restore itself.
  TPbcSelection::BeginUpdate();
  const TProjectLoadResult result = RestoreProject(doc, target);
  TPbcSelection::EndUpdate();
  // An aborted restore clears the list, and NewProject resets the rest of the window before the
  // load ends as failed.
  if (result.Aborted) {
    // The user stopped at a refused item: nothing of the file is kept, not even its name.
    m_files->Clear();
    NewProject();
    EndProjectLoad(false);
    return;
  }
  const bool imported = fileName.isEmpty();
  if (imported) ImportDescription::AdoptTvSystem(*m_files, properties);
  m_projectFileName = fileName;
  m_projectStampFile = fileName;
  // With no stamp, a later save cannot detect changes made by another program. An imported project
  // has no file name anyway, so Save goes through Save As.
  m_projectStamp = imported ? QByteArray() : doc.FileStamp;
  m_projectNameConfirmed = false;
  m_discOptions = properties.Options();
  ApplyDiscOptions(m_discOptions);
  // The stored output name is used only in expert mode, and its extension follows the XML-only and
  // image-type options.
  if (!properties.OutputBaseName.isEmpty() && m_expertMode)
    SetOutputName(properties.OutputBaseName + QLatin1Char('.') +
                  MainOutputExtension(properties.XmlOnly, properties.CdImageType));
  RebuildIsoFolders();
  m_options->ShowOptions();
  m_isoFiles->RebuildAll();
  EnableUserInterface(true, QStringLiteral("OpenProject"));
  m_main->ListDependentControls();
  RefreshSizeBar();
  if (!imported) AddRecent(m_projectFileName);
  // A project that lost items, or whose items moved, differs from its file; an imported disc
  // has no file yet.
  m_projectItemsLost = imported ? 0 : itemsRemoved + result.ItemsRefused;
  SetProjectModified(imported || m_projectItemsLost > 0 || locatedItems);
  EndProjectLoad(true);
}

// Every end of a load passes through here, and this is the only place ProjectLoadEnded is emitted
// from in this code.
void TCorvidaForm::EndProjectLoad(bool loaded) {
  m_loadingProject = false;
  EnableUserInterface(true, QStringLiteral("OpenProjectEnd"));
  RefreshGoButton();
  emit ProjectLoadEnded(loaded);
}

// The main-page boxes change while the page is flagged as updating, and TypeChanged follows once
// they are all set. Expert mode is switched only when it actually differs.
void TCorvidaForm::ApplyDiscOptions(const TDiscOptions& options) {
  m_main->SetUpdatingControls(true);
  SetVideoCdType(options.VideoCdType);
  SetTvSystem(options.TvSystem);
  m_main->SetPbcTicked(options.PbcEnabled);
  m_main->SetComplianceChecks(options.ComplianceChecks);
  m_main->SetRelaxedAps(options.RelaxedAps);
  m_main->SetUpdatingControls(false);
  m_main->TypeChanged(false);
  if (options.ExpertMode != m_expertMode) SetExpertMode(options.ExpertMode, false);
  SetXmlOnly(options.XmlOnly);
  SetImageType(options.CdImageType);
  SetVolumeLabel(options.VolumeId);
}

// The folders follow the window's current type and PBC state rather than the stored options.
void TCorvidaForm::RebuildIsoFolders() {
  TDiscOptions options = m_discOptions;
  options.VideoCdType = CurrentType();
  options.PbcEnabled = PbcOn();
  IsoDiscFolders::RebuildAll(
      m_isoTree, *m_files,
      IsoDiscFolders::OptionsFor(options, Folders::DataSubFolder(QStringLiteral("Cdi"))));
}

// Saving goes through these steps in order: a warning about lost items, the name check, the lock,
// the check for changes by another program, then the write. The stamp, name, lost-item count and
// modified flag change only after a successful write.
bool TCorvidaForm::SaveProject() {
  if (IsRunning()) return false;
  if (m_projectFileName.isEmpty()) return SaveProjectAs();
  if (m_projectItemsLost > 0) {
    // The file still names the items the opening left out: replacing it loses them for good.
    const TMsgButton answer = UserInterface().Ask(
        TMsgKind::Warning,
        CR +
            FormatS(Tr(QStringLiteral("%s MPEG files of this project were left out when it was "
                                      "opened.")),
                    QString::number(m_projectItemsLost)) +
            CR +
            FormatS(Tr(QStringLiteral("Saving replaces %s without them. Save anyway?")),
                    Quoted(QDir::toNativeSeparators(m_projectFileName))) +
            Blanks(5) + CR,
        TMsgButton::Yes | TMsgButton::No, TMsgButton::No);
    if (answer != TMsgButton::Yes) return false;
  }
  m_projectNameConfirmed = true;
  const QString name =
      m_authoring.CheckOutputName(m_projectFileName, ProjectFile::Extension, false);
  // An empty name means the name check was declined or failed, and nothing is written.
  if (name.isEmpty()) return false;
  if (const QString refusal = ProjectFile::NameRefusal(name); !refusal.isEmpty()) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + refusal);
    return false;
  }
  RebuildIsoFolders();
  TDiscOptions options = CollectAuthoringInput().Options();
  // The project keeps the box as it is, even outside expert mode where a run ignores it.
  options.XmlOnly = m_main->XmlOnlyTicked();
  QString outputBase;
  if (m_expertMode) {
    const QFileInfo out(m_authoring.OutputName);
    // completeBaseName drops only the last suffix, so "/out/disc.bin" is stored as "/out/disc".
    outputBase = out.path() + QLatin1Char('/') + out.completeBaseName();
  }
  TVcdProperties p =
      ProjectFile::Snapshot(options, m_files, outputBase,
                            QStringLiteral(CORVIDA_PRODUCT_NAME) + QStringLiteral(" v") +
                                QStringLiteral(CORVIDA_VERSION));
  // corvida-cli holds this lock while it changes the project: the save waits for it briefly,
  // and a change it made since the window read the file is not replaced without a word.
  QLockFile lock(name + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  // tryLock waits at most three seconds. On timeout, the message shows the lock holder's process
  // id and application, with "?" when the application name is empty.
  if (!lock.tryLock(3000)) {
    qint64 pid = 0;
    QString host;
    QString application;
    lock.getLockInfo(&pid, &host, &application);
    UserInterface().ShowMessage(
        TMsgKind::Error,
        CR +
            FormatS(
                Tr(QStringLiteral("The project %s is being changed by another program (%s, "
                                  "process %s): save it again once that has ended.")),
                {Quoted(QDir::toNativeSeparators(name)),
                 application.isEmpty() ? QStringLiteral("?") : application, QString::number(pid)}) +
            Blanks(5) + CR);
    return false;
  }
  // The change check applies only when saving over the file the stamp came from. Saving to a new
  // name skips it.
  if (name == m_projectStampFile && ProjectFile::ChangedSince(name, m_projectStamp)) {
    const TMsgButton answer = UserInterface().Ask(
        TMsgKind::Warning,
        CR +
            FormatS(Tr(QStringLiteral("The project file %s was changed by another program at %s, "
                                      "after it was opened or saved here.")),
                    {Quoted(QDir::toNativeSeparators(name)),
                     QLocale().toString(QFileInfo(name).lastModified(), QLocale::ShortFormat)}) +
            CR + Tr(QStringLiteral("Saving replaces that change. Save anyway?")) + Blanks(5) + CR,
        TMsgButton::Yes | TMsgButton::No, TMsgButton::No);
    if (answer != TMsgButton::Yes) return false;
  }
  StartWaiting(Tr(QStringLiteral("Please wait")) + QStringLiteral("..."));
  QString error;
  QByteArray stamp;
  // The stamp returned by the save becomes the new baseline for the next change check. The lock is
  // released when it goes out of scope, after the write.
  const bool saved = ProjectFile::SaveProject(name, p, &error, &stamp);
  StopWaiting();
  if (!saved) {
    UserInterface().ShowMessage(TMsgKind::Error, CR + error);
    return false;
  }
  m_projectStampFile = name;
  m_projectStamp = stamp;
  m_projectFileName = name;
  m_projectItemsLost = 0;
  AddRecent(name);
  SetProjectModified(false);
  EnableUserInterface(m_uiEnabled, QStringLiteral("Saved"));
  return true;
}

// Picks a name, by dialog when none is given, and stores it as the project name before SaveProject
// writes to it. The dialog starts at the current project, or at videocd.cpj in the last output
// folder or the home folder.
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
  // A name without a suffix gets .cpj, so "disc" becomes "disc.cpj", while "disc.v1" stays as it
  // is.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".cpj");
  m_lastOutputFolder = QFileInfo(name).absolutePath();
  m_projectFileName = name;
  return SaveProject();
}

// Runs whatever is already queued in the manager as one run. When it ends, it starts the drive
// scan and then either opens the file named at start-up or starts the periphery tasks. The files
// are checked for existence when the run ends, not when it is queued.
void TCorvidaForm::RunCommandsAtStart(const QString& pendingProject, const QString& pendingImage) {
  if (IsRunning()) return;
  TRunOptions options;
  options.RunName = QStringLiteral("CommandsAtStart");
  options.RunEvenIfEmpty = true;
  options.OnAllDone = [this, pendingProject, pendingImage](TCommandsManager*, bool) {
    const QString project = QFileInfo::exists(pendingProject) ? pendingProject : QString();
    const QString image = QFileInfo::exists(pendingImage) ? pendingImage : QString();
    // From the event loop, once the run has fully ended: the drive scan first, whatever was
    // opened (a burn needs it), then the file named on the command line.
    QTimer::singleShot(0, this, [this, project, image] {
      StartDeviceScan();
      if (project.isEmpty() && image.isEmpty())
        StartPeripheryTasks();
      else
        OpenPendingFile(project, image);
    });
  };
  m_manager.Run(std::move(options));
}

void TCorvidaForm::RunSingleCommand(TCommandInterface* command, TRunSound failureSound,
                                    TRunSound successSound, TCommandsManager::TAllDone onAllDone,
                                    bool showLog) {
  // Nothing is queued while a run is going on or for a null command.
  if (IsRunning() || !command) return;
  if (showLog) ShowPage(PageLogCode);
  m_log->ClearLog();
  command->SetLogSink([this](QObject*, const QString& line) { LogLine(line); });
  m_manager.Add(command);
  TRunOptions options;
  options.RunName = QStringLiteral("RunSimpleCommand.") + command->Name();
  options.FailureSound = failureSound;
  options.SuccessSound = successSound;
  options.OnAllDone = std::move(onAllDone);
  options.CommandLines = m_log->CommandLines();
  m_manager.Run(std::move(options));
}

// A project file wins over an image. While a run is going on, this retries every 500 ms until the
// manager is idle.
void TCorvidaForm::OpenPendingFile(const QString& projectFile, const QString& imageFile) {
  const QString file = !projectFile.isEmpty() ? projectFile : imageFile;
  if (file.isEmpty() || !QFileInfo::exists(file)) return;
  if (IsRunning()) {
    // Opened once the run (or the project load) is over: a hand-over waits its turn.
    QTimer::singleShot(500, this,
                       [this, projectFile, imageFile] { OpenPendingFile(projectFile, imageFile); });
    return;
  }
  if (!projectFile.isEmpty()) {
    OpenProject(projectFile);
    return;
  }
  // An image goes into the burn box of the CD Tools page, a VideoCD description into the
  // build box of the (S)VCD Build/Rip page; the user starts the run.
  const bool description = imageFile.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
  TCorvidaTabbedForm* page = description ? static_cast<TCorvidaTabbedForm*>(m_toolsBuildRip)
                                         : static_cast<TCorvidaTabbedForm*>(m_cdTools);
  // The box is looked up by object name. If the page or the box is missing, nothing happens.
  auto* box = page ? page->findChild<QLineEdit*>(description ? QStringLiteral("EditXmlFile")
                                                             : QStringLiteral("EditBurnImage"))
                   : nullptr;
  if (!box) return;
  box->setText(QDir::toNativeSeparators(QFileInfo(imageFile).absoluteFilePath()));
  m_leftBar->setCurrentRow(2);
  m_toolsTabs->setCurrentWidget(page);
  RefreshTabs();
}

// Starts a new project with the sample's MPEG files, sorted by name, as a PAL VCD 2.0 disc with
// PBC on. Nothing is added if the user declines NewProject.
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

// Asks whether to open the image's folder, with No as the default. The folder is opened only when
// the answer is Yes and an OpenFolder handler is set.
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
