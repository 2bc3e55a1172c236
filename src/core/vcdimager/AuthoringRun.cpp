#include "vcdimager/AuthoringRun.h"

#include <QDir>
#include <QFileInfo>

#include "base/TextHelpers.h"
#include "exec/CommandsManager.h"
#include "exec/UserInterface.h"
#include "settings/Translate.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/CommandXml.h"

namespace {

// The finished handler of the image build. When the builder put two chapters on one entry
// point, the user is told; a burn that follows is stopped for a detailed cue sheet (cdrdao
// refuses it) and otherwise goes on only when the user says so.
void ImageBuildEnded(const TBuildParam& build, TExecuteStatus& status, bool& continueRun) {
  if (!status.IsSucceeded()) {
    continueRun = false;
    return;
  }
  if (!build.ChaptersMerged) return;
  // The manager says whether another command follows (it clears continueRun after the last).
  const bool moreFollows = continueRun;
  QString a = Tr(QStringLiteral("Attention: one or more chapters have the same entry point")) +
              QStringLiteral(" (") + Tr(QStringLiteral("See the detailled log")) + QLatin1Char(')');
  a.replace(QStringLiteral("detailled"), QStringLiteral("detailed"));
  const QString b =
      Tr(QStringLiteral("To avoid this, change your chapters or relax the ASP constraints")) +
      Blanks(7);
  if (!moreFollows) {
    UserInterface().ShowMessage(TMsgKind::Warning, a + CR + b + CR);
  } else if (build.ImageType == CdImageType::AdvCue) {
    UserInterface().ShowMessage(
        TMsgKind::Warning,
        a + CR + b + CR + CR +
            Tr(QStringLiteral("CDRDAO will not accept to burn the VideoCD,^Change the CD image "
                              "type to \"CDRDAO TOC\" if you really want to burn it")) +
            Blanks(7) + CR);
    continueRun = false;
  } else if (UserInterface().Ask(
                 TMsgKind::Warning,
                 a + CR + b + CR + CR +
                     Tr(QStringLiteral("NB: You may encounter burning problems...")) + Blanks(7) +
                     CR + Tr(QStringLiteral("Do you want to continue ?")) + Blanks(7) + CR,
                 TMsgButton::Yes | TMsgButton::No, TMsgButton::Yes) == TMsgButton::No) {
    continueRun = false;
  }
}

}  // namespace

TAuthoringRun::TAuthoringRun(TCommandsManager& manager, TAuthoringPreparation& preparation,
                             QObject* parent)
    : QObject(parent), m_manager(manager), m_preparation(preparation) {}

TAuthoringRun::~TAuthoringRun() = default;

bool TAuthoringRun::Start(TMpegFiles& files, const TAuthoringInput& input) {
  if (m_running || m_manager.IsRunning()) return false;
  // The temporary folder is made when a run needs it, not at every refresh of the size bar.
  if (input.UseTemporaryName && !input.ExpertMode && !input.TempFolder.isEmpty())
    QDir().mkpath(input.TempFolder);
  std::unique_ptr<TVcdProperties> prepared = m_preparation.Prepare(files, input);
  if (!prepared) return false;
  const std::shared_ptr<TVcdProperties> snapshot(prepared.release());
  m_xmlFile = snapshot->XmlFileName;
  m_build.reset();
  m_deleteTemporaryImage = false;
  bool burning = false;

  QueueDescription(snapshot);
  if (snapshot->XmlOnly) {
    m_preparation.OutputName = snapshot->XmlFileName;
  } else {
    const bool toc =
        snapshot->CdImageType == CdImageType::Toc || snapshot->CdImageType == CdImageType::Toast;
    m_preparation.OutputName =
        snapshot->OutputBaseName + (toc ? QStringLiteral(".toc") : QStringLiteral(".bin"));
    QueueImageBuild(*snapshot);
    burning = QueueBurn(*snapshot);
  }

  m_running = true;
  emit Starting(m_preparation.OutputName);
  TRunOptions options;
  options.RunName = QStringLiteral("GoVcdCreation");
  options.StopOnFailure = true;
  // Outside expert mode, burned image files are removed after the run.
  // With a writer, the burn deletes what it burned itself, and only after it succeeded.
  options.CallAfterRun =
      !burning && !snapshot->ExpertMode && (m_preparation.Burn || m_preparation.Simulate);
  m_deleteTemporaryImage = burning && !snapshot->ExpertMode && !Settings.KeepImage;
  options.FailureSound = TRunSound::AuthoringFailure;
  options.SuccessSound = TRunSound::AuthoringSuccess;
  options.BeforeResults = [this](TCommandsManager* manager, bool allSucceeded) {
    if (!allSucceeded) NoteKeptImage(*manager);
  };
  options.OnAllDone = [this](TCommandsManager*, bool allSucceeded) { RunEnded(allSucceeded); };
  options.CommandLines = Settings.CommandLines;
  m_manager.Run(std::move(options));
  return true;
}

void TAuthoringRun::QueueDescription(const std::shared_ptr<TVcdProperties>& snapshot) {
  auto info = std::make_shared<TXmlGenerationInfo>();
  info->Properties = snapshot;
  info->OnXmlGenerated = [this](QObject*, const QString& text) { emit XmlGenerated(text); };
  m_manager.Add(new TCommandXml(nullptr, info, TCommandXml::AuthoringOptions(Settings.LogSink)));
}

void TAuthoringRun::QueueImageBuild(const TVcdProperties& p) {
  auto build = std::make_shared<TBuildParam>();
  build->XmlFile = p.XmlFileName;
  build->OutputBase = p.OutputBaseName;
  build->As2336 = p.CdImageAs2336;
  build->LogVerbose = p.LogVerbose;
  build->ImageType = p.CdImageType;
  build->LongBinNameOnly = Settings.LongBinNameOnly;
  build->ImagerVersionText = Settings.ImagerVersionText;
  m_build = build;
  TBuildParam* param = build.get();
  m_manager.Add(new TCommandVcdXBuild(
      nullptr, build,
      TCommandVcdXBuild::AuthoringOptions(
          [param](TCommandInterface*, TExecuteStatus& status, bool& continueRun, TCommandParam*) {
            ImageBuildEnded(*param, status, continueRun);
          },
          Settings.LogSink)));
}

bool TAuthoringRun::QueueBurn(const TVcdProperties& p) {
  if (!Settings.Writer || !(m_preparation.Burn || m_preparation.Simulate)) return false;
  // An advanced cue sheet is refused by cdrdao; the TOC is what cdrdao burns best.
  const bool toc = p.CdImageType == CdImageType::Toc || p.CdImageType == CdImageType::Toast;
  TBurnOptions burn = Settings.Burn;
  burn.ImageFile = p.OutputBaseName + (toc ? QStringLiteral(".toc") : QStringLiteral(".cue"));
  burn.Simulate = m_preparation.Simulate;
  burn.Burn = m_preparation.Burn;
  burn.Copies = m_preparation.Copies;
  burn.DeleteImages = !Settings.KeepImage && m_preparation.DeleteImages;
  burn.DeleteXml = burn.DeleteImages && m_preparation.DeleteXml;
  return QueueBurnSequence(m_manager, burn, Settings.Writer, Settings.LogSink) > 0;
}

void TAuthoringRun::NoteKeptImage(TCommandsManager& manager) {
  // Only a temporary image, which a successful burn would have removed, needs naming: the
  // user chose the name of any other.
  if (!m_deleteTemporaryImage || !m_build || m_build->WrittenFiles.isEmpty()) return;
  const QString image = m_build->WrittenFiles.first();
  if (!QFileInfo::exists(image)) return;
  for (int i = manager.Count() - 1; i >= 0; --i) {
    TCommandInterface* command = manager.Get(i);
    const TExecuteStatus& s = command->Status();
    if (command->Skipped || !command->ReportResult() || !s.Finished || !s.IsFailed()) continue;
    command->Status().Errors << FormatS(Tr(QStringLiteral("The CD image is kept: %s")),
                                        QDir::toNativeSeparators(image));
    return;
  }
}

void TAuthoringRun::RunEnded(bool allSucceeded) {
  if (m_deleteTemporaryImage && allSucceeded && m_build)
    TCommandVcdXBuild::DeleteImage(m_build->OutputBase, m_build->ImageType);
  m_deleteTemporaryImage = false;
  TAuthoringResult result;
  result.Succeeded = allSucceeded;
  result.XmlFile = m_xmlFile;
  if (m_build) {
    result.ImageFiles = m_build->WrittenFiles;
    result.ChaptersMerged = m_build->ChaptersMerged;
  }
  m_build.reset();
  m_running = false;
  emit Finished(result);
}
