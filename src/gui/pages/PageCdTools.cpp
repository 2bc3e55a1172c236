/*
 * Lays out the CD tools page and turns each of its buttons into a run of commands handed to the
 * host's command manager. The page offers burning an existing CUE or TOC image, blanking a CD-RW,
 * showing what disc is in a drive, unlocking the writer, and reading a disc into a BIN/TOC pair.
 * Drive facts reach the page only through DrivesOrNothing, which stays empty until
 * SetDevicesFound(true) and while the settings name no device. RefreshEnabled derives every enable
 * state from those facts and from whether a run is active, and it runs again when a run starts and
 * when it ends. Runs that change the disc schedule a new disc-information read through the event
 * loop.
 */
#include "pages/PageCdTools.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "exec/CommandsManager.h"
#include "recording/CommandsCd.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

// Word-wrapped explanatory label; it is returned so the caller can place it in a grid and keep it
// in the enable lists of RefreshEnabled.
QLabel* TPageCdTools::Note(const char* name, const QString& caption) {
  auto* note = new QLabel(this);
  note->setObjectName(QLatin1String(name));
  note->setWordWrap(true);
  SetCaption(note, caption);
  return note;
}

// Each group box is added to the vertical layout as soon as it is made, so the order of the group
// calls is the order on screen; every widget is parented to the page or a box, so Qt deletes it
// with the page.
TPageCdTools::TPageCdTools(TToolsHost host, TDrives drives, QWidget* parent)
    : TPageToolsBase(std::move(host), parent), m_drives(std::move(drives)) {
  setObjectName(QStringLiteral("PageCdTools"));
  auto* layout = new QVBoxLayout(this);
  const auto group = [&](const char* name, const QString& caption) {
    auto* g = new QGroupBox(this);
    g->setObjectName(QLatin1String(name));
    SetCaption(g, caption);
    layout->addWidget(g);
    return new QGridLayout(g);
  };
  const auto radio = [this](const char* name, const QString& caption) {
    auto* r = new QRadioButton(this);
    r->setObjectName(QLatin1String(name));
    SetCaption(r, caption);
    return r;
  };

  // Edits span columns 0 to 2 and every action button sits in column 3, so the buttons of the
  // three groups line up.
  QGridLayout* burn = group("GroupBoxBurnImage", QStringLiteral(" Burn a CUE or TOC image "));
  m_image = FileBox("EditBurnImage");
  auto* browse = Button("ButtonBrowseBurnImage", QStringLiteral("..."));
  m_simulate = CheckBox("CheckBoxBurnSimulate", QStringLiteral("Simulate"));
  m_burn = Button("ButtonBurnImage", QStringLiteral("Burn"));
  burn->addWidget(m_image, 0, 0, 1, 3);
  burn->addWidget(browse, 0, 3);
  burn->addWidget(m_simulate, 1, 0);
  burn->addWidget(m_burn, 1, 3);

  QGridLayout* disc = group("GroupBoxDisc", QStringLiteral(" Disc in the CD Writer "));
  m_info = Button("ButtonDiscInfo", QStringLiteral("Show disc information"));
  m_infoFromWriter = radio("RadioButtonDiscInfoFromWriter", QStringLiteral("from CD Writer"));
  m_infoFromReader = radio("RadioButtonDiscInfoFromReader", QStringLiteral("from CD Reader"));
  // Reading from the reader is the start-up choice of both pairs; SetDevicesFound may replace it
  // with the stored choice.
  m_infoFromReader->setChecked(true);
  m_discState = new QLabel(this);
  m_discState->setObjectName(QStringLiteral("LabelDiscState"));
  m_quick = CheckBox("CheckBoxQuickBlank", QStringLiteral("Quick Blank"));
  m_blank = Button("ButtonBlank", QStringLiteral("Blank CD-RW"));
  m_unlock = Button("ButtonUnlock", QStringLiteral("Unlock the CD Writer"));
  // Adding a radio button to a box's grid reparents it into that box, which is what makes each
  // writer/reader pair exclusive on its own rather than all four together.
  disc->addWidget(m_infoFromWriter, 0, 0);
  disc->addWidget(m_infoFromReader, 0, 1);
  disc->addWidget(m_info, 0, 3);
  disc->addWidget(m_discState, 1, 0, 1, 4);
  disc->addWidget(m_quick, 2, 0);
  disc->addWidget(m_blank, 2, 3);
  disc->addWidget(m_unlock, 3, 3);
  // The note sits left of the Unlock button and shares its enable state.
  m_unlockNote =
      Note("LabelUnlockNote",
           QStringLiteral("May be needed to be able to eject the CD after a burning failure"));
  disc->addWidget(m_unlockNote, 3, 0, 1, 3);

  QGridLayout* create =
      group("GroupBoxCreateBin", QStringLiteral(" Create a BIN image of a disc "));
  m_bin = FileBox("EditCreateBin");
  auto* browseBin = Button("ButtonBrowseCreateBin", QStringLiteral("..."));
  m_raw2336 = CheckBox("CheckBoxCreateBin2336", QStringLiteral("2336 bytes per sector"));
  m_create = Button("ButtonCreateBin", QStringLiteral("Create"));
  m_createFromWriter = radio("RadioButtonCreateBinFromWriter", QStringLiteral("from CD Writer"));
  m_createFromReader = radio("RadioButtonCreateBinFromReader", QStringLiteral("from CD Reader"));
  m_createFromReader->setChecked(true);
  create->addWidget(m_bin, 0, 0, 1, 3);
  create->addWidget(browseBin, 0, 3);
  create->addWidget(m_createFromWriter, 1, 0);
  create->addWidget(m_createFromReader, 1, 1);
  create->addWidget(m_raw2336, 2, 0);
  create->addWidget(m_create, 2, 3);
  m_createNote =
      Note("LabelCreateBinNote", QStringLiteral("(for mono session CD only, like (S)VCD)"));
  create->addWidget(m_createNote, 3, 0, 1, 4);
  // The stretch keeps the three groups at the top when the page is taller than they need.
  layout->addStretch(1);

  // The dialog opens at the edit's current text; a cancelled dialog returns an empty string, which
  // leaves the edit untouched.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString f =
        QFileDialog::getOpenFileName(this, CaptionOf(m_burn, QStringLiteral("Burn")),
                                     m_image->text(), QStringLiteral("CD images (*.cue *.toc)"));
    if (!f.isEmpty()) m_image->setText(f);
  });
  // A save dialog, since the BIN file is an output that may not exist yet.
  connect(browseBin, &QPushButton::clicked, this, [this] {
    const QString f =
        QFileDialog::getSaveFileName(this, CaptionOf(m_create, QStringLiteral("Create")),
                                     m_bin->text(), QStringLiteral("BIN images (*.bin)"));
    if (!f.isEmpty()) m_bin->setText(f);
  });
  // The actions are public and check their own preconditions, so the buttons only forward the
  // click.
  connect(m_burn, &QPushButton::clicked, this, [this] { BurnImage(); });
  connect(m_blank, &QPushButton::clicked, this, [this] { Blank(); });
  connect(m_info, &QPushButton::clicked, this, [this] { ShowDiscInfo(); });
  connect(m_create, &QPushButton::clicked, this, [this] { CreateImage(); });
  connect(m_unlock, &QPushButton::clicked, this, [this] { Unlock(); });
  // Before SetDevicesFound(true) no drive is known, so every drive action starts disabled.
  RefreshEnabled();
}

// Without a store the page keeps the constructor's states; the two drive-choice keys are never
// declared here, which is why SetDevicesFound asks Find before reading them.
void TPageCdTools::RegisterDefaults() {
  if (!m_store) return;
  m_store->Declare(QStringLiteral("BurnBinTocSimulate"), TSettingType::stBoolean,
                   TSettingStorage::ssIniFile, true);
  m_store->Declare(QStringLiteral("QuickBlankCdrw"), TSettingType::stBoolean,
                   TSettingStorage::ssIniFile, true);
  m_store->Declare(QStringLiteral("Use2336BytesForCreateBin"), TSettingType::stBoolean,
                   TSettingStorage::ssIniFile, false);
}

void TPageCdTools::ReadSettings() {
  if (!m_store) return;
  m_simulate->setChecked(m_store->GetBool(QStringLiteral("BurnBinTocSimulate")));
  m_quick->setChecked(m_store->GetBool(QStringLiteral("QuickBlankCdrw")));
  m_raw2336->setChecked(m_store->GetBool(QStringLiteral("Use2336BytesForCreateBin")));
}

void TPageCdTools::WriteSettings() {
  if (!m_store) return;
  m_store->SetValue(QStringLiteral("BurnBinTocSimulate"), m_simulate->isChecked());
  m_store->SetValue(QStringLiteral("QuickBlankCdrw"), m_quick->isChecked());
  m_store->SetValue(QStringLiteral("Use2336BytesForCreateBin"), m_raw2336->isChecked());
  // Before the scan found drives the buttons show the start-up choice, not the user's.
  if (!m_devicesFound) return;
  m_store->SetValue(QStringLiteral("DiscInfoFromWriter"), m_infoFromWriter->isChecked());
  m_store->SetValue(QStringLiteral("CreateBinFromWriter"), m_createFromWriter->isChecked());
}

// A key that was never stored leaves the reader choice as it is; a stored true checks the writer
// button, false the reader one.
void TPageCdTools::SetDevicesFound(bool found) {
  m_devicesFound = found;
  if (found && m_store) {
    const auto restore = [this](const QString& key, QRadioButton* writer, QRadioButton* reader) {
      if (!m_store->Find(key)) return;
      (m_store->GetBool(key) ? writer : reader)->setChecked(true);
    };
    restore(QStringLiteral("DiscInfoFromWriter"), m_infoFromWriter, m_infoFromReader);
    restore(QStringLiteral("CreateBinFromWriter"), m_createFromWriter, m_createFromReader);
  }
  RefreshEnabled();
}

namespace {

// The drive choice itself, whatever a locked window does to the page around it.
bool Usable(const QWidget* choice) { return !choice->testAttribute(Qt::WA_ForceDisabled); }

}  // namespace

// WA_ForceDisabled is set only by a setEnabled(false) on the button itself, which RefreshEnabled
// does when that drive has no device; a disabled parent window does not set it.
bool TPageCdTools::DiscInfoFromWriterEnabled() const { return Usable(m_infoFromWriter); }

// Null before the scan reported drives or when no provider was given; otherwise whatever the
// provider returns at the time of the call.
std::shared_ptr<TCdrDaoSettings> TPageCdTools::DrivesOrNothing() const {
  if (!m_devicesFound || !m_drives.Drives) return nullptr;
  return m_drives.Drives();
}

// Burn, blank and unlock need a writer device and no active run; information and BIN creation need
// either drive and no run. The radio buttons follow only drive availability, so the current choice
// stays visible during a run.
void TPageCdTools::RefreshEnabled() {
  const auto drives = DrivesOrNothing();
  const bool writer = drives && !drives->WriterDevice.isEmpty();
  const bool reader = drives && !drives->ReaderDevice.isEmpty();
  const bool idle = !Running();
  for (QWidget* w : std::initializer_list<QWidget*>{m_burn, m_simulate, m_blank, m_quick, m_unlock,
                                                    m_unlockNote, m_image})
    w->setEnabled(writer && idle);
  // A chosen drive that cannot be used any more gives way to the other one.
  for (auto [fromWriter, fromReader] : {std::pair{m_infoFromWriter, m_infoFromReader},
                                        std::pair{m_createFromWriter, m_createFromReader}}) {
    fromWriter->setEnabled(writer);
    fromReader->setEnabled(reader);
    // For example, with only a reader device set and "from CD Writer" checked, the reader button
    // becomes checked; with neither device set, both buttons keep their state.
    if (fromWriter->isChecked() && !writer && reader) fromReader->setChecked(true);
    if (fromReader->isChecked() && !reader && writer) fromWriter->setChecked(true);
  }
  m_info->setEnabled(idle && (writer || reader));
  for (QWidget* w : std::initializer_list<QWidget*>{m_create, m_bin, m_raw2336, m_createNote})
    w->setEnabled(idle && (writer || reader));
}

// Empty during a run. FromWriter needs the writer button both usable and checked; settings are
// returned when the writer is chosen or the reader button is usable. With only the writer usable
// and the reader button checked, the result has no settings.
TPageCdTools::TChosenDrive TPageCdTools::ChosenDrive(const QRadioButton* fromWriter,
                                                     const QRadioButton* fromReader) const {
  TChosenDrive chosen;
  if (Running()) return chosen;
  chosen.FromWriter = Usable(fromWriter) && fromWriter->isChecked();
  if (chosen.FromWriter || Usable(fromReader)) chosen.Settings = DrivesOrNothing();
  return chosen;
}

// Refuses silently before the scan or during a run; a message appears only when drives are known
// but no writer device is set.
std::shared_ptr<TCdrDaoSettings> TPageCdTools::WriterOrRefuse() {
  if (!m_devicesFound || Running()) return nullptr;
  auto writer = DrivesOrNothing();
  if (!writer || writer->WriterDevice.isEmpty()) {
    UserInterface().ShowMessage(
        TMsgKind::Information,
        CR + Tr(QStringLiteral("Choose a CD writer in the settings first")) + Blanks(4) + CR);
    return nullptr;
  }
  return writer;
}

// With no manager the commands are deleted here and done is never called; otherwise each command
// gets the host's log sink and is added to the manager before the run starts.
void TPageCdTools::Queue(const QList<TCommandInterface*>& commands, const QString& runName,
                         std::function<void(bool)> done, bool sounds) {
  if (!m_host.Manager) {
    qDeleteAll(commands);
    return;
  }
  for (TCommandInterface* c : commands) {
    c->SetLogSink(m_host.LogSink);
    m_host.Manager->Add(c);
  }
  TRunOptions options;
  options.RunName = runName;
  // With StopOnFailure, a two-command run such as blanking does not reach its second command when
  // the first one fails.
  options.StopOnFailure = true;
  options.CommandLines = m_host.CommandLines;
  options.FailureSound = sounds ? TRunSound::Failure : TRunSound::None;
  options.SuccessSound = sounds ? TRunSound::Success : TRunSound::None;
  // done runs first, so a disc read it schedules is queued before the enable states are refreshed.
  options.OnAllDone = [this, done = std::move(done)](TCommandsManager*, bool ok) {
    if (done) done(ok);
    RefreshEnabled();
  };
  m_host.Manager->Run(std::move(options));
  // Refreshing right after Run lets the buttons follow the run that has just started.
  RefreshEnabled();
}

// An empty result from CheckInputFile ends the burn. Then each file that the image names must
// exist; the first missing one is reported and nothing is queued.
void TPageCdTools::BurnImage() {
  auto writer = WriterOrRefuse();
  if (!writer) return;
  const QString image =
      CheckInputFile(m_image->text(), {QStringLiteral("cue"), QStringLiteral("toc")});
  if (image.isEmpty()) return;
  for (const QString& f : TCommandCdWrite::ImageFiles(image))
    if (!QFileInfo(f).isFile()) {
      UserInterface().ShowMessage(
          TMsgKind::Error,
          CR +
              FormatS(Tr(QStringLiteral("The file \"%s\" that the image names does not exist")),
                      f) +
              Blanks(4) + CR);
      return;
    }
  // Starts from the writer page's burn choices, or default options without a provider, and
  // overrides only the image and the simulate/burn pair, so every other field, Eject included,
  // follows that page.
  TBurnOptions options = m_drives.BurnChoices ? m_drives.BurnChoices() : TBurnOptions();
  options.ImageFile = image;
  options.Simulate = m_simulate->isChecked();
  options.Burn = !m_simulate->isChecked();
  // The disc changed: its facts are read again, unless the tray opened.
  const bool reread = options.Burn && !options.Eject;
  // A null result from ImageWrite queues nothing.
  if (TCommandCdWrite* write = ImageWrite(options, writer))
    Queue({write}, QStringLiteral("BurnImage"), [this, reread](bool ok) {
      m_discState->clear();
      if (ok && reread) ReadDiscFactsLater(true);
    });
}

void TPageCdTools::ReadDiscFactsLater(bool fromWriter) {
  // From the event loop: the run that changed the disc is over by then.
  QTimer::singleShot(0, this, [this, fromWriter] {
    if (Running()) return;
    auto drives = DrivesOrNothing();
    if (!drives || (fromWriter ? drives->WriterDevice : drives->ReaderDevice).isEmpty()) return;
    ReadDiscFacts(drives, fromWriter);
  });
}

// Queues an information read of the writer's disc and then the blank. Both commands share the same
// TCdDiskInfo through blank->DiscInfo, so the blank sees what the read filled in.
void TPageCdTools::Blank() {
  auto writer = WriterOrRefuse();
  if (!writer) return;
  auto disc = std::make_shared<TCdDiskInfo>();
  disc->FromWriter = true;
  auto blank = std::make_shared<TCdBlankInfo>();
  blank->Minimal = m_quick->isChecked();
  // Reload stays on unless a DisableReload setting exists and is true; Find comes first because
  // that key is not declared by this page.
  blank->Reload = !(m_store && m_store->Find(QStringLiteral("DisableReload")) &&
                    m_store->GetBool(QStringLiteral("DisableReload")));
  blank->DiscInfo = disc;
  Queue({new TCommandCdDiskInfo(nullptr, disc, writer, TCommandCdDiskInfo::DiscInfoOptions(false)),
         new TCommandCdBlank(nullptr, blank, writer, TCommandCdBlank::BlankOptions())},
        QStringLiteral("BlankCdrw"), [this](bool ok) {
          m_discState->clear();
          if (ok) ReadDiscFactsLater(true);
        });
}

// Nothing happens when ChosenDrive returns no settings, for example during a run.
void TPageCdTools::ShowDiscInfo() {
  const TChosenDrive drive = ChosenDrive(m_infoFromWriter, m_infoFromReader);
  if (!drive.Settings) return;
  ReadDiscFacts(drive.Settings, drive.FromWriter);
}

// Runs without sounds. On failure the label shows "No disc" only when the command set NoDisc and
// is cleared otherwise; on success it shows the rewritable and empty flags.
void TPageCdTools::ReadDiscFacts(std::shared_ptr<TCdrDaoSettings> drives, bool fromWriter) {
  auto disc = std::make_shared<TCdDiskInfo>();
  disc->FromWriter = fromWriter;
  Queue(
      {new TCommandCdDiskInfo(nullptr, disc, std::move(drives),
                              TCommandCdDiskInfo::DiscInfoOptions(false))},
      QStringLiteral("DiscInfo"),
      [this, disc](bool ok) {
        if (!ok) {
          m_discState->setText(disc->NoDisc ? Tr(QStringLiteral("No disc")) : QString());
          return;
        }
        m_discState->setText(
            Tr(QStringLiteral("ReWritable disc")) + QStringLiteral(": ") +
            (disc->Rewritable ? Tr(QStringLiteral("Yes")) : Tr(QStringLiteral("No"))) +
            QStringLiteral("   ") + Tr(QStringLiteral("Disc empty")) + QStringLiteral(": ") +
            (disc->Empty ? Tr(QStringLiteral("Yes")) : Tr(QStringLiteral("No"))));
      },
      false);
}

void TPageCdTools::CreateImage() {
  const TChosenDrive drive = ChosenDrive(m_createFromWriter, m_createFromReader);
  if (!drive.Settings) return;
  const QString bin = CheckOutputFile(m_bin->text(), QStringLiteral("bin"));
  if (bin.isEmpty()) return;
  const QString toc = bin.left(bin.size() - 4) + QStringLiteral(".toc");
  // ConfirmOutputs gets both names, and false from it ends the action before anything is queued.
  if (!ConfirmOutputs({bin, toc})) return;
  auto info = std::make_shared<TCdReadInfo>();
  info->FromWriter = drive.FromWriter;
  // The 2336-bytes checkbox is passed to the read as NoRaw.
  info->NoRaw = m_raw2336->isChecked();
  info->DataFile = bin;
  info->TocFile = toc;
  Queue({new TCommandCdRead(nullptr, info, drive.Settings, TCommandCdRead::ReadOptions())},
        QStringLiteral("CreateBin"));
}

// Unlocking runs with no completion handler and without sounds.
void TPageCdTools::Unlock() {
  auto writer = WriterOrRefuse();
  if (!writer) return;
  Queue({new TCommandCdUnlock(nullptr, std::make_shared<TCdUnlockInfo>(), writer,
                              TCommandCdUnlock::UnlockOptions(true))},
        QStringLiteral("Unlock"), {}, false);
}
