/*
 * Builds the chapters page: a combo of the project's sequences, five ways to create chapters, the
 * chapter list with its paste, copy and delete actions, and a media player with its own controls.
 * The combo stores TMpegFile pointers, and CurrentItem checks each one against the file list
 * before use. SequenceChosen, ShowItem, ReloadEntries and UpdateEnabling redraw the page from that
 * item in this order. Chapter creation goes through ChapterCreation and imports go through
 * ChapterImport; each stored change emits ProjectChanged. The player is created on the first Load,
 * and player positions are shifted by EntryOrigin so that chapter times and player times count
 * from the same zero.
 */
#include "pages/PageChapters.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "chapters/ChapterCreation.h"
#include "chapters/ChapterImport.h"
#include "chapters/ChapterTime.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "pages/ImportChaptersDialog.h"
#include "pages/TimeEdit.h"
#include "player/MediaPlayer.h"
#include "player/PlayerView.h"
#include "settings/Settings.h"

namespace {

// Zero in the time-edit format; it resets time fields and replaces a stored interval that is not a
// valid time text.
const QString kZero = QStringLiteral("0:00:00.000");

QString NotAnalysed() { return Tr(QStringLiteral("MPEG file not analysed")); }

// Tooltip of both time edits; Translate rebuilds it so that it follows the current language.
QString PasteHint() {
  return FormatS(
      Tr(QStringLiteral("Paste supports %s and %s time format")),
      {QStringLiteral("Corvida, SmartRipper, ChapterXtractor, Vegas"), QStringLiteral("TMPGEnc")});
}

void ShowBox(TMsgKind kind, const QString& text) { UserInterface().ShowMessage(kind, text); }

}  // namespace

TPageChapters::TPageChapters(TMpegFiles& files, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_files(files) {
  setObjectName(QStringLiteral("PageChapters"));
  // The page accepts drops itself; dragEnterEvent decides, per drag, whether the payload is a
  // chapter file.
  setAcceptDrops(true);
  auto* top = new QVBoxLayout(this);
  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("LabelChaptersTitle"));
  SetCaption(title, QStringLiteral("  Creation of chapters (only for the video files)"));
  top->addWidget(title);
  m_sequences = new QComboBox(this);
  m_sequences->setObjectName(QStringLiteral("ComboBoxVideoFiles"));
  top->addWidget(m_sequences);

  auto* body = new QHBoxLayout;
  top->addLayout(body, 1);
  auto* left = new QVBoxLayout;
  body->addLayout(left, 0);

  // Facts of the sequence.
  auto* facts = new QGridLayout;
  m_type = new QLabel(this);
  m_type->setObjectName(QStringLiteral("LabelMpegType"));
  m_video = new QLabel(this);
  m_video->setObjectName(QStringLiteral("LabelMpegVideo"));
  m_aps = new QLabel(this);
  m_aps->setObjectName(QStringLiteral("LabelMpegNbApsInfo"));
  m_duration = new QLabel(this);
  m_duration->setObjectName(QStringLiteral("LabelMpegDuration"));
  // m_info is the entry-point count label itself, not a label of its own.
  m_info = m_aps;
  facts->addWidget(m_type, 0, 0);
  facts->addWidget(m_video, 1, 0);
  facts->addWidget(m_aps, 2, 0);
  facts->addWidget(m_duration, 3, 0);
  left->addLayout(facts);

  // The five ways.
  auto* create = new QGroupBox(this);
  create->setObjectName(QStringLiteral("GroupBoxCreate"));
  SetCaption(create, QStringLiteral("Create..."));
  auto* grid = new QGridLayout(create);
  // The lambdas capture this for SetCaption and parent their widgets to the group box.
  const auto okButton = [this, create](const QString& name) {
    auto* b = new QPushButton(create);
    b->setObjectName(name);
    SetCaption(b, QStringLiteral("Ok"));
    b->setMaximumWidth(60);
    return b;
  };
  const auto label = [this, create](const QString& name, const QString& text) {
    auto* l = new QLabel(create);
    l->setObjectName(name);
    SetCaption(l, text);
    return l;
  };
  m_timeAt = new TTimeEdit(create);
  m_timeAt->setObjectName(QStringLiteral("TimeEditChapterAt"));
  QPushButton* atButton = okButton(QStringLiteral("ButtonChapterAt"));
  QLabel* atLabel = label(QStringLiteral("LabelChapterAt"), QStringLiteral("Chapter at"));
  grid->addWidget(atLabel, 0, 0);
  grid->addWidget(m_timeAt, 0, 1);
  grid->addWidget(atButton, 0, 2);
  m_timeEvery = new TTimeEdit(create);
  m_timeEvery->setObjectName(QStringLiteral("TimeEditChapterEvery"));
  QPushButton* everyButton = okButton(QStringLiteral("ButtonChapterEvery"));
  QLabel* everyLabel = label(QStringLiteral("LabelChapterEvery"), QStringLiteral("Chapter every"));
  grid->addWidget(everyLabel, 1, 0);
  grid->addWidget(m_timeEvery, 1, 1);
  grid->addWidget(everyButton, 1, 2);
  m_equidistant = new QSpinBox(create);
  m_equidistant->setObjectName(QStringLiteral("SpinEditEquidistantCreate"));
  // At most 99 chapters can be asked for; ChapterEquidistant splits the duration into this many
  // plus one parts.
  m_equidistant->setRange(1, 99);
  QPushButton* equiButton = okButton(QStringLiteral("ButtonEquidistant"));
  QLabel* equiLabel =
      label(QStringLiteral("LabelEquidistant"), QStringLiteral("equidistant chapters"));
  grid->addWidget(m_equidistant, 2, 0);
  grid->addWidget(equiLabel, 2, 1);
  grid->addWidget(equiButton, 2, 2);
  // A frame count of up to six digits; the validator accepts only 0 to 999999.
  const auto frameEdit = [create](const QString& name) {
    auto* e = new QLineEdit(QStringLiteral("0"), create);
    e->setObjectName(name);
    e->setMaxLength(6);
    e->setValidator(new QIntValidator(0, 999999, e));
    // Leaving it empty puts "0" back.
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
      if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
    });
    return e;
  };
  m_frameAt = frameEdit(QStringLiteral("EditChapterAtFrame"));
  QPushButton* frameAtButton = okButton(QStringLiteral("ButtonChapterAtFrame"));
  QLabel* frameAtLabel =
      label(QStringLiteral("LabelChapterAtFrame"), QStringLiteral("Chapter at frame"));
  grid->addWidget(frameAtLabel, 3, 0);
  grid->addWidget(m_frameAt, 3, 1);
  grid->addWidget(frameAtButton, 3, 2);
  m_framesEvery = frameEdit(QStringLiteral("EditChapterEveryFrames"));
  QPushButton* framesEveryButton = okButton(QStringLiteral("ButtonChapterEveryFrames"));
  QLabel* framesEveryLabel =
      label(QStringLiteral("LabelChapterEveryFrames"), QStringLiteral("Chapter every ... frames"));
  grid->addWidget(framesEveryLabel, 4, 0);
  grid->addWidget(m_framesEvery, 4, 1);
  grid->addWidget(framesEveryButton, 4, 2);
  left->addWidget(create);
  // UpdateEnabling switches these groups as a whole: duration controls need a known duration, and
  // frame controls also need a frame rate. ShowItem sets the same What's This text on every
  // control in both groups.
  m_durationControls = {m_timeEvery, everyButton, everyLabel, m_equidistant, equiButton, equiLabel};
  m_frameControls = {m_frameAt,     frameAtButton,     frameAtLabel,
                     m_framesEvery, framesEveryButton, framesEveryLabel};

  // Enter in a time or frame field does the same as its Ok button.
  connect(atButton, &QPushButton::clicked, this, &TPageChapters::ChapterAt);
  connect(m_timeAt, &TTimeEdit::enterPressed, this, &TPageChapters::ChapterAt);
  connect(everyButton, &QPushButton::clicked, this, &TPageChapters::ChapterEvery);
  connect(m_timeEvery, &TTimeEdit::enterPressed, this, &TPageChapters::ChapterEvery);
  connect(equiButton, &QPushButton::clicked, this, &TPageChapters::ChapterEquidistant);
  connect(frameAtButton, &QPushButton::clicked, this, &TPageChapters::ChapterAtFrame);
  connect(m_frameAt, &QLineEdit::returnPressed, this, &TPageChapters::ChapterAtFrame);
  connect(framesEveryButton, &QPushButton::clicked, this, &TPageChapters::ChapterEveryFrames);
  connect(m_framesEvery, &QLineEdit::returnPressed, this, &TPageChapters::ChapterEveryFrames);

  // The chapter list and its menu.
  m_entries = new QListWidget(this);
  m_entries->setObjectName(QStringLiteral("ListBoxEntryPoints"));
  m_entries->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The list refuses drops, so a file dragged over it goes to the page's own drag handlers.
  m_entries->setAcceptDrops(false);
  left->addWidget(m_entries, 1);
  // WidgetShortcut makes Paste, Copy, Delete and the Ctrl shortcuts fire only while the list has
  // focus, so they do not act on other widgets of the window.
  const auto action = [this](const QString& name, const QString& text, const QKeySequence& key,
                             const std::function<void()>& slot) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    SetCaption(a, text);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, slot);
    m_entries->addAction(a);
    return a;
  };
  action(QStringLiteral("PasteEntryPoints"), QStringLiteral("Paste"), QKeySequence::Paste,
         [this] { PastePlain(); });
  action(QStringLiteral("PasteXtractorEntryPoints"),
         QStringLiteral("Paste ChapterXtractor (RAW data)"), {},
         [this] { PasteChapterXtractor(); });
  action(QStringLiteral("PasteSmartRipperEntryPoints"), QStringLiteral("Paste SmartRipper"), {},
         [this] { PasteSmartRipper(); });
  action(QStringLiteral("CopyEntryPoints"), QStringLiteral("Copy All"), QKeySequence::Copy,
         [this] { CopyAll(); });
  // Pauses playback before asking for the folder; a cancelled dialog returns an empty string and
  // nothing is captured.
  action(QStringLiteral("SaveEntryPointsAsPicture"), QStringLiteral("Generate Pictures"),
         QKeySequence(Qt::CTRL | Qt::Key_W), [this] {
           if (!m_player || !m_player->IsOpen()) return;
           m_player->Pause();
           const QString folder = QFileDialog::getExistingDirectory(
               this, Tr(QStringLiteral("Select Directory")), m_pictureFolder);
           if (!folder.isEmpty()) GeneratePictures(folder);
         });
  action(QStringLiteral("DeleteSelectedEntryPoint"), QStringLiteral("Delete Selected"),
         QKeySequence::Delete, [this] { DeleteSelected(); });
  action(QStringLiteral("ClearEntryPoints"), QStringLiteral("Clear All"),
         QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { ClearAll(); });
  auto* clear = new QPushButton(this);
  clear->setObjectName(QStringLiteral("ButtonChapterClear"));
  SetCaption(clear, QStringLiteral("Clear All"));
  connect(clear, &QPushButton::clicked, this, [this] { ClearAll(); });
  auto* keyRow = new QHBoxLayout;
  m_firstKeyLabel = new QLabel(this);
  m_firstKeyLabel->setObjectName(QStringLiteral("LabelChapterStartAtNumKey"));
  SetCaption(m_firstKeyLabel, QStringLiteral("Numeric key of the first chapter"));
  m_firstKey = new QSpinBox(this);
  m_firstKey->setObjectName(QStringLiteral("ImprovedSpinEditChapterStartAtNumKey"));
  m_firstKey->setRange(1, 99);
  keyRow->addWidget(clear);
  keyRow->addStretch();
  keyRow->addWidget(m_firstKeyLabel);
  keyRow->addWidget(m_firstKey);
  left->addLayout(keyRow);
  // m_updating is set while ShowItem writes the spin box, so showing a sequence is not stored as a
  // change; an unchanged key emits nothing either.
  connect(m_firstKey, &QSpinBox::valueChanged, this, [this](int key) {
    TMpegFile* item = CurrentItem();
    if (m_updating || !item || item->FirstChapterKey() == key) return;
    item->SetFirstChapterKey(key);
    emit ProjectChanged();
  });
  // Seeks to the clicked chapter, shifted by EntryOrigin; for example 0:01:00.000 with an origin
  // of 0.5 seeks to 60.5 s. A time beyond the player's duration is ignored.
  connect(m_entries, &QListWidget::itemClicked, this, [this](QListWidgetItem* line) {
    if (!m_player || !m_player->IsOpen()) return;
    const double seconds = ChapterTime::TimeTextToMs(line->text()) / 1000.0;
    if (seconds > m_player->Duration()) return;
    m_player->Pause();
    m_player->SetPosition(EntryOrigin() + seconds);
  });
  // A double click also fires the click handler first, so playback starts at the chapter.
  connect(m_entries, &QListWidget::itemDoubleClicked, this, [this] {
    if (m_player && m_player->IsOpen()) m_player->Play();
  });

  // The player.
  auto* right = new QVBoxLayout;
  body->addLayout(right, 1);
  m_playerArea = new QWidget(this);
  m_playerArea->setObjectName(QStringLiteral("PlayerArea"));
  m_playerArea->setMinimumSize(384, 288);
  auto* areaLayout = new QVBoxLayout(m_playerArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  QPalette black = m_playerArea->palette();
  black.setColor(QPalette::Window, Qt::black);
  m_playerArea->setPalette(black);
  m_playerArea->setAutoFillBackground(true);
  right->addWidget(m_playerArea, 1);
  m_position = new QSlider(Qt::Horizontal, this);
  m_position->setObjectName(QStringLiteral("TrackBarMoviePosition"));
  // The slider counts two hundredths of the duration; for example value 100 on a 600 s file seeks
  // to 300 s plus EntryOrigin.
  m_position->setRange(0, 200);
  right->addWidget(m_position);
  auto* buttons = new QHBoxLayout;
  right->addLayout(buttons);
  m_load = AddPlayerButton(QStringLiteral("BitBtnRefresh"), QStringLiteral("Load"),
                           QStringLiteral("Load the video file into the media player"));
  buttons->addWidget(m_load);
  connect(m_load, &QPushButton::clicked, this, &TPageChapters::LoadPlayer);
  struct TButton {
    const char* name;
    const char* text;
    const char* hint;
    std::function<void()> run;
  };
  // Rewind and forward move a tenth of the duration, clamped to the file; for example at 30 s in a
  // 600 s file, rewinding goes to 0.
  const QList<TButton> list{
      {"BitBtnPlay", "Play", "Play", [this] { m_player->Play(); }},
      {"BitBtnPause", "Pause", "Pause", [this] { m_player->Pause(); }},
      {"BitBtnStop", "Stop", "Stop", [this] { m_player->Stop(); }},
      {"BitBtnFastRewind", "<<", "Fast Rewind",
       [this] {
         m_player->SetPosition(std::max(0.0, m_player->Position() - m_player->Duration() / 10));
       }},
      {"BitBtnFastForward", ">>", "Fast Forward",
       [this] {
         m_player->SetPosition(
             std::min(m_player->Duration(), m_player->Position() + m_player->Duration() / 10));
       }},
      {"BitBtnPrevPoint", "|<", "Previous potential chapter point", [this] { StepPoint(false); }},
      {"BitBtnNextPoint", ">|", "Next potential chapter point", [this] { StepPoint(true); }},
      {"BitBtnFrameBack", "-1", "Previous frame",
       [this] {
         m_player->Pause();
         m_player->StepBackward();
       }},
      {"BitBtnFrameForward", "+1", "Next frame",
       [this] {
         m_player->Pause();
         m_player->StepForward();
       }},
      {"BitBtnChapterAt", "Chapter", "Chapter at", [this] { ChapterAtPlayer(); }},
      {"BitBtnPicture", "Picture", "Picture...",
       [this] {
         const QString file = QFileDialog::getSaveFileName(
             this, Tr(QStringLiteral("Save the picture to")) + QStringLiteral("..."),
             m_pictureFolder,
             FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("JPEG")) +
                 QStringLiteral(" (*.jpg);;PNG (*.png)"));
         if (!file.isEmpty() && !SavePicture(file))
           ShowBox(TMsgKind::Warning,
                   QStringLiteral("\r  ") +
                       Tr(QStringLiteral("Unable to capture the picture with the current Media "
                                         "Player codecs...")) +
                       Blanks(4));
       }},
  };
  // Each action runs only while the player is open, so the lambdas may use m_player without
  // checking it.
  for (const TButton& b : list) {
    QPushButton* button = AddPlayerButton(QString::fromLatin1(b.name), QString::fromLatin1(b.text),
                                          QString::fromLatin1(b.hint));
    const auto run = b.run;
    connect(button, &QPushButton::clicked, this, [this, run] {
      if (m_player && m_player->IsOpen()) run();
    });
    buttons->addWidget(button);
  }
  auto* positionRow = new QHBoxLayout;
  m_playerTime = new TTimeEdit(this);
  m_playerTime->setObjectName(QStringLiteral("TimeEditPlayerPosition"));
  auto* goTo =
      AddPlayerButton(QStringLiteral("ButtonPlayerPositionGoTo"), QStringLiteral("Ok"), {});
  // The typed time is clamped to the player's duration before EntryOrigin is added.
  const auto go = [this] {
    if (!m_player || !m_player->IsOpen()) return;
    m_player->SetPosition(EntryOrigin() +
                          std::min(m_playerTime->Milliseconds() / 1000.0, m_player->Duration()));
  };
  connect(goTo, &QPushButton::clicked, this, go);
  connect(m_playerTime, &TTimeEdit::enterPressed, this, go);
  m_frameLabel = new QLabel(this);
  m_frameLabel->setObjectName(QStringLiteral("LabelPlayerFrame"));
  m_volume = new QSlider(Qt::Horizontal, this);
  m_volume->setObjectName(QStringLiteral("TrackBarPlayerVolume"));
  // The slider's 0 to 20 maps to player volume value*200-4000; for example 0 gives -4000, 15 gives
  // -1000 and 20 gives 0.
  m_volume->setRange(0, 20);
  m_volume->setValue(15);
  m_volume->setMaximumWidth(100);
  positionRow->addWidget(m_playerTime);
  positionRow->addWidget(goTo);
  positionRow->addWidget(m_frameLabel, 1);
  positionRow->addWidget(m_volume);
  right->addLayout(positionRow);
  connect(m_position, &QSlider::valueChanged, this, [this](int value) {
    if (m_positionGuard || !m_player || !m_player->IsOpen()) return;
    m_player->SetPosition(EntryOrigin() + value * m_player->Duration() / 200.0);
  });
  connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
    if (m_player) m_player->SetVolume(value * 200 - 4000);
  });

  // These controls need only a chosen sequence, not a known duration.
  m_sequenceControls = {m_timeAt, atButton, atLabel, m_entries, clear};
  connect(m_sequences, &QComboBox::currentIndexChanged, this, &TPageChapters::SequenceChosen);
  // The player is closed if it shows the file being deleted; the combo is rebuilt through the
  // event loop, after the code that sent the notice has returned.
  connect(&m_files, &TMpegFiles::OnDeleteNotify, this, [this](TMpegFile* item) {
    if (m_player && item == CurrentItem()) m_player->Close();
    QMetaObject::invokeMethod(this, &TPageChapters::RefillSequences, Qt::QueuedConnection);
  });
  connect(&m_files, &TMpegFiles::OnClearNotify, this, &TPageChapters::RefillSequences);
  m_import = new TImportChaptersDialog(this);
  // Translate comes first so that captions exist before RefillSequences shows the first sequence.
  Translate();
  RefillSequences();
}

TPageChapters::~TPageChapters() {
  // The view frees the player's render context: it goes first.
  delete m_view;
  m_view = nullptr;
}

// Every button made here joins m_playerButtons, Load and the Go To button included;
// UpdatePlayerControls enables them all with the player and then sets Load apart.
QPushButton* TPageChapters::AddPlayerButton(const QString& name, const QString& text,
                                            const QString& hint) {
  auto* b = new QPushButton(this);
  b->setObjectName(name);
  SetCaption(b, text);
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setMinimumWidth(32);
  m_playerButtons << b;
  return b;
}

// ShowItem redraws the texts built with Tr; it is skipped while the combo does not exist yet.
void TPageChapters::Translate() {
  TCorvidaTabbedForm::Translate();
  m_timeAt->setToolTip(PasteHint());
  m_timeEvery->setToolTip(PasteHint());
  m_frameAt->setToolTip(
      Tr(QStringLiteral("Be careful, a frame number is related to the sequence frame rate")) + CR +
      Tr(QStringLiteral("This frame number must refers to this MPEG sequence, not the original "
                        "sequence if different")));
  if (m_sequences) ShowItem();
}

void TPageChapters::RegisterDefaults() {
  if (!m_store) return;
  const auto declare = [this](const char* name, TSettingType type, const QVariant& value) {
    m_store->Declare(QLatin1String(name), type, TSettingStorage::ssIniFile, value);
  };
  declare("ChapterEveryMs", TSettingType::stString, kZero);
  declare("ChapterEveryFrames", TSettingType::stString, QStringLiteral("0"));
  declare("ChapterEquidistant", TSettingType::stInteger, 1);
  // The default volume matches the slider's start value.
  declare("PlayerVolume", TSettingType::stInteger, 15);
  declare("SavePlayerPictureFolder", TSettingType::stString, QString());
}

// Invalid stored values are repaired: an interval that is not a time text becomes zero, a blank
// frame count becomes "0", and the volume is clamped to the slider's 0 to 20.
void TPageChapters::ReadSettings() {
  if (!m_store) return;
  const QString every = m_store->GetString(QStringLiteral("ChapterEveryMs"));
  m_timeEvery->setText(ChapterTime::IsTimeText(every) ? every : kZero);
  const QString frames = m_store->GetString(QStringLiteral("ChapterEveryFrames"));
  m_framesEvery->setText(frames.trimmed().isEmpty() ? QStringLiteral("0") : frames);
  m_equidistant->setValue(m_store->GetInt(QStringLiteral("ChapterEquidistant")));
  m_volume->setValue(std::clamp(m_store->GetInt(QStringLiteral("PlayerVolume")), 0, 20));
  m_pictureFolder = m_store->GetString(QStringLiteral("SavePlayerPictureFolder"));
}

// Only enabled fields are stored, so a value left in a disabled field does not replace the saved
// one.
void TPageChapters::WriteSettings() {
  if (!m_store) return;
  if (m_timeEvery->isEnabled())
    m_store->SetValue(QStringLiteral("ChapterEveryMs"), m_timeEvery->text());
  if (m_framesEvery->isEnabled())
    m_store->SetValue(QStringLiteral("ChapterEveryFrames"), m_framesEvery->text());
  if (m_equidistant->isEnabled())
    m_store->SetValue(QStringLiteral("ChapterEquidistant"), m_equidistant->value());
  m_store->SetValue(QStringLiteral("PlayerVolume"), m_volume->value());
  m_store->SetValue(QStringLiteral("SavePlayerPictureFolder"), m_pictureFolder);
}

// The combo is rebuilt each time the page is shown.
void TPageChapters::PageShow() { RefillSequences(); }

// Closes the player and clears a status message that this page sent.
void TPageChapters::PageHide() {
  if (m_player) m_player->Close();
  if (m_statusShown) emit StatusText(QString());
  m_statusShown = false;
}

// Every file's first chapter key goes back to 1, sequences or not.
void TPageChapters::ResetPage() {
  for (int i = 0; i < m_files.Count(); ++i) m_files.Item(i)->SetFirstChapterKey(1);
  RefillSequences();
}

// Signals are blocked while rebuilding. The earlier choice is found again by pointer; before is
// only compared, never dereferenced. Without it the first sequence is chosen, or none when the
// list is empty.
void TPageChapters::RefillSequences() {
  const TMpegFile* before = CurrentItem();
  {
    const QSignalBlocker block(m_sequences);
    m_sequences->clear();
    for (int i = 0; i < m_files.Count(); ++i) {
      TMpegFile* item = m_files.Item(i);
      if (!item->IsSequence()) continue;
      m_sequences->addItem(QStringLiteral("Sequence-") + item->ItemNumberText() +
                               QStringLiteral(" - ") + item->FileName() + QStringLiteral("  (") +
                               item->Folder() + QLatin1Char(')'),
                           QVariant::fromValue(item));
    }
  }
  if (!before || !ChooseItem(before)) {
    const QSignalBlocker block(m_sequences);
    m_sequences->setCurrentIndex(m_sequences->count() > 0 ? 0 : -1);
  }
  SequenceChosen();
}

// The pointer stored in the combo is returned only while m_files still holds it; an entry for a
// removed file gives null.
TMpegFile* TPageChapters::CurrentItem() const {
  if (m_sequences->currentIndex() < 0) return nullptr;
  auto* item = m_sequences->currentData().value<TMpegFile*>();
  return m_files.IndexOf(item) >= 0 ? item : nullptr;
}

bool TPageChapters::ChooseItem(const TMpegFile* item) {
  for (int i = 0; i < m_sequences->count(); ++i) {
    if (m_sequences->itemData(i).value<TMpegFile*>() == item) {
      m_sequences->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

// A player still open on another file, or with no sequence chosen, is closed before the page is
// redrawn.
void TPageChapters::SequenceChosen() {
  if (m_player && m_player->IsOpen() &&
      (!CurrentItem() || m_player->FileName() != CurrentItem()->FullPath()))
    m_player->Close();
  if (m_statusShown) emit StatusText(QString());
  m_statusShown = false;
  ShowItem();
}

// Zero without a chosen sequence, which keeps the frame controls disabled.
double TPageChapters::FrameRate() const {
  const TMpegFile* item = CurrentItem();
  return item ? ChapterCreation::SequenceFrameRate(*item) : 0;
}

// m_updating spans the writes to the first-key spin box so that its handler stores nothing.
void TPageChapters::ShowItem() {
  TMpegFile* item = CurrentItem();
  m_updating = true;
  const QString apsCaption = Tr(QStringLiteral("Number of possible chapter entry points"));
  if (!item) {
    for (QLabel* l : {m_type, m_video, m_aps, m_duration}) l->clear();
    m_timeAt->setText(kZero);
    m_frameAt->setText(QStringLiteral("0"));
    m_entries->clear();
    m_firstKey->setValue(1);
  } else {
    if (item->Analysed()) {
      m_type->setText(item->MpegTypeText() + QStringLiteral("   [") + item->StreamList() +
                      QLatin1Char(']'));
      m_video->setText(item->VideoText());
      const int count = item->ApsTimes().Count();
      m_aps->setText(apsCaption + QStringLiteral(": ") + QString::number(count));
      // One or no possible entry point is drawn in red; for example a count of 1 is red and 2 is
      // not.
      m_aps->setStyleSheet(count > 1 ? QString() : QStringLiteral("color: red"));
      const qint64 d = ChapterCreation::DurationMs(*item);
      // A duration below zero means it is unknown, and "?" is shown instead of the playing time.
      m_duration->setText(d >= 0 ? ChapterTime::SecondsTextToTimeText(item->PlayingTime())
                                 : QStringLiteral("?"));
    } else {
      m_type->setText(NotAnalysed());
      m_video->setText(NotAnalysed());
      m_aps->setText(apsCaption + QStringLiteral(": ? (") + NotAnalysed() + QLatin1Char(')'));
      m_aps->setStyleSheet(QString());
      const qint64 d = ChapterCreation::DurationMs(*item);
      m_duration->setText(d >= 0 ? ChapterTime::SecondsTextToTimeText(item->PlayingTime())
                                 : NotAnalysed());
    }
    const QString hint =
        item->Analysed()
            ? Tr(QStringLiteral("Corvida will choose the nearest possible chapter entry point(s) "
                                "based on what you want"))
            : QString();
    for (QWidget* w : m_durationControls + m_frameControls) w->setWhatsThis(hint);
    m_firstKey->setValue(item->FirstChapterKey());
  }
  m_updating = false;
  ReloadEntries();
  UpdateEnabling();
}

// After clearing, the line whose text equals select exactly becomes current, which is how a newly
// added time is highlighted.
void TPageChapters::ReloadEntries(const QString& select) {
  m_entries->clear();
  const TMpegFile* item = CurrentItem();
  if (!item) return;
  const TEntryPointsList* entries = item->EntryPoints();
  for (int i = 0; i < entries->Count(); ++i) m_entries->addItem(entries->TimeText(i));
  if (!select.isEmpty()) {
    const QList<QListWidgetItem*> found = m_entries->findItems(select, Qt::MatchExactly);
    if (!found.isEmpty()) m_entries->setCurrentItem(found.first());
  }
}

// Three levels: a chosen sequence enables the list and "Chapter at", a duration above zero adds
// the interval controls, and a frame rate above zero adds the frame controls.
void TPageChapters::UpdateEnabling() {
  const TMpegFile* item = CurrentItem();
  const bool chosen = item != nullptr;
  const bool durationKnown = chosen && ChapterCreation::DurationMs(*item) > 0;
  const bool framesKnown = durationKnown && FrameRate() > 0;
  m_sequences->setEnabled(m_sequences->count() > 0);
  for (QWidget* w : m_sequenceControls) w->setEnabled(chosen);
  for (QWidget* w : m_durationControls) w->setEnabled(durationKnown);
  for (QWidget* w : m_frameControls) w->setEnabled(framesKnown);
  // The first-key field is enabled only when selections use numeric keys by default.
  const bool keys = chosen && TPbcSelection::DefaultUseNumericKeys();
  m_firstKey->setEnabled(keys);
  m_firstKeyLabel->setEnabled(keys);
  UpdatePlayerControls();
}

// quiet suppresses the messages and the list reload so that batches can do both once;
// addedUnchecked reports that a time was added whose duration check could not be made.
void TPageChapters::AddOne(qint64 ms, bool quiet, bool* addedUnchecked) {
  TMpegFile* item = CurrentItem();
  if (!item) return;
  const ChapterCreation::TAddResult r = ChapterCreation::AddAt(*item, ms);
  if (r.Outcome == ChapterCreation::AddOutcome::BeyondDuration) {
    ShowBox(TMsgKind::Error, QStringLiteral("\r  ") + r.Time + QStringLiteral(" - ") +
                                 Tr(QStringLiteral("Value bigger than the MPEG duration")) +
                                 QStringLiteral("...    "));
    return;
  }
  // Any outcome other than Added or BeyondDuration ends here without a message.
  if (r.Outcome != ChapterCreation::AddOutcome::Added) return;
  emit ProjectChanged();
  if (r.DurationUnchecked) {
    if (addedUnchecked) *addedUnchecked = true;
    if (!quiet)
      ShowBox(TMsgKind::Information,
              Tr(QStringLiteral("Be sure that this value is not bigger than the Mpeg duration")));
  }
  if (!quiet) ReloadEntries(r.Time);
}

void TPageChapters::ChapterAt() {
  if (CurrentItem()) AddOne(m_timeAt->Milliseconds(), false);
}

// A result of zero or less adds nothing, so frame 0 or an unknown frame rate does nothing.
void TPageChapters::ChapterAtFrame() {
  const qint64 ms = ChapterTime::FramesToMs(m_frameAt->text(), FrameRate());
  if (ms > 0) AddOne(ms, false);
}

// WriteSettings first stores the interval fields being used. A plan problem of Nothing ends
// silently; any other problem is shown. A maxCount of -1 is passed by the interval actions, and a
// positive one by ChapterEquidistant.
void TPageChapters::AddEvery(qint64 intervalMs, int maxCount) {
  TMpegFile* item = CurrentItem();
  if (!item) return;
  WriteSettings();
  const ChapterCreation::TPlan plan =
      ChapterCreation::PlanEvery(intervalMs, ChapterCreation::DurationMs(*item), maxCount);
  if (plan.Problem == ChapterCreation::PlanProblem::Nothing) return;
  if (plan.Problem != ChapterCreation::PlanProblem::None) {
    ShowBox(TMsgKind::Error, QStringLiteral("\r  ") +
                                 Tr(ChapterCreation::ProblemText(plan.Problem)) +
                                 QStringLiteral("...    "));
    return;
  }
  const ChapterCreation::TBatchResult r = ChapterCreation::AddPlan(*item, plan);
  if (r.Added > 0) emit ProjectChanged();
  ReloadEntries(r.LastTime);
}

void TPageChapters::ChapterEvery() { AddEvery(m_timeEvery->Milliseconds(), -1); }

void TPageChapters::ChapterEveryFrames() {
  const qint64 ms = ChapterTime::FramesToMs(m_framesEvery->text(), FrameRate());
  if (ms > 0) AddEvery(ms, -1);
}

// For example, a duration of 600000 ms with 3 chapters asks for an interval of 150000 ms and at
// most 3 chapters.
void TPageChapters::ChapterEquidistant() {
  TMpegFile* item = CurrentItem();
  if (!item) return;
  const qint64 d = ChapterCreation::DurationMs(*item);
  if (d < 1) return;
  const int k = m_equidistant->value();
  AddEvery(d / (k + 1), k);
}

// Nothing happens without a sequence, with the list disabled or with no times. Through the dialog
// the user may change the times and choose a first key. The bracket spans the whole batch, and
// each line that is not a time text is skipped.
void TPageChapters::AddImported(const QStringList& parsed, bool viaDialog) {
  TMpegFile* item = CurrentItem();
  if (!item || !m_entries->isEnabled() || parsed.isEmpty()) return;
  QStringList times = parsed;
  int key = -1;
  if (viaDialog) {
    times = m_import->Ask(parsed);
    if (times.isEmpty()) return;
    key = m_import->TakeChosenKey();
  }
  bool unchecked = false;
  {
    TPbcUpdateBracket bracket;
    for (const QString& line : times) {
      const QString time = line.trimmed();
      if (ChapterTime::IsTimeText(time)) AddOne(ChapterTime::TimeTextToMs(time), true, &unchecked);
    }
  }
  ReloadEntries();
  // Keys from 0 to 99 are applied; the spin box then raises 0 to its minimum of 1.
  if (viaDialog && key >= 0 && key < 100) m_firstKey->setValue(key);
  if (unchecked)
    ShowBox(
        TMsgKind::Information,
        QStringLiteral("\r  ") +
            Tr(QStringLiteral("Be sure that some values are not bigger than the Mpeg duration")) +
            QStringLiteral("...    "));
}

// A parse problem is shown, but the times that were parsed are still added.
void TPageChapters::PastePlain() {
  const ChapterImport::TParse parse =
      ChapterImport::ParsePlainList(QApplication::clipboard()->text());
  if (parse.Problem != ChapterImport::ParseProblem::None)
    ShowBox(TMsgKind::Error,
            QStringLiteral("\r  ") + Tr(ChapterImport::ProblemText(parse.Problem)));
  AddImported(parse.Times, false);
}

void TPageChapters::PasteChapterXtractor() {
  AddImported(ChapterImport::ParseChapterXtractor(
                  ChapterImport::SplitLines(QApplication::clipboard()->text())),
              true);
}

// Unlike a plain paste, a parse problem here stops the import.
void TPageChapters::PasteSmartRipper() {
  const ChapterImport::TParse parse = ChapterImport::ParseSmartRipper(
      ChapterImport::SplitLines(QApplication::clipboard()->text()), false);
  if (parse.Problem != ChapterImport::ParseProblem::None) {
    ShowBox(TMsgKind::Information, Tr(ChapterImport::ProblemText(parse.Problem)));
    return;
  }
  AddImported(parse.Times, true);
}

// The file is read again here, since the drag check kept only its path.
void TPageChapters::DropFile(const QString& path) {
  if (!CurrentItem() || !m_entries->isEnabled()) return;
  const ChapterImport::TChapterFile file = ChapterImport::ReadChapterFile(path);
  switch (file.Refusal) {
    case ChapterImport::FileRefusal::Unreadable:
      ShowBox(TMsgKind::Warning,
              QStringLiteral("\r  ") +
                  FormatS(Tr(QStringLiteral("The chapter file %s cannot be read: %s")),
                          {Quoted(path), file.Reason}) +
                  Blanks(4));
      return;
    case ChapterImport::FileRefusal::NoTimes:
      ShowBox(TMsgKind::Warning,
              QStringLiteral("\r  ") +
                  FormatS(Tr(QStringLiteral("The file %s holds no chapter time (a "
                                            "ChapterXtractor or SmartRipper list, or one time "
                                            "per line)")),
                          Quoted(path)) +
                  Blanks(4));
      return;
    case ChapterImport::FileRefusal::None: break;
  }
  if (file.Problem != ChapterImport::ParseProblem::None)
    ShowBox(TMsgKind::Error, QStringLiteral("\r  ") + Tr(ChapterImport::ProblemText(file.Problem)));
  AddImported(file.Times, true);
}

QString TPageChapters::DroppableFile(const QMimeData* data) const {
  // One local chapter file, with a sequence whose list takes chapters; anything else is
  // refused as it is dragged in.
  if (!data || !CurrentItem() || !m_entries->isEnabled() || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  const QString path = urls.first().toLocalFile();
  return ChapterImport::ReadChapterFile(path).Refusal == ChapterImport::FileRefusal::None
             ? path
             : QString();
}

void TPageChapters::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppableFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The drag was already checked in dragEnterEvent; this checks only the URL list again before
// accepting.
void TPageChapters::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.first().toLocalFile();
  // The dialog is modal: it opens once the drop has ended.
  QMetaObject::invokeMethod(
      this, [this, path] { DropFile(path); }, Qt::QueuedConnection);
}

void TPageChapters::CopyAll() {
  if (const TMpegFile* item = CurrentItem())
    QApplication::clipboard()->setText(ChapterCreation::EntryPointsText(*item));
}

// Only the current line is deleted, matched by its text; a false result means nothing was deleted
// and nothing is emitted.
void TPageChapters::DeleteSelected() {
  TMpegFile* item = CurrentItem();
  QListWidgetItem* line = m_entries->currentItem();
  if (!item || !line || !m_entries->isEnabled()) return;
  if (!item->DeleteEntryPoint(line->text())) return;
  emit ProjectChanged();
  ReloadEntries();
}

// ProjectChanged is emitted even when the list was already empty.
void TPageChapters::ClearAll() {
  TMpegFile* item = CurrentItem();
  if (!item) return;
  item->ResetEntryPoints();
  emit ProjectChanged();
  ReloadEntries();
}

// ---- Player ----------------------------------------------------------------------------------

TMediaPlayer* TPageChapters::Player() {
  // The player and its view are made once, on the first call, and the view fills the black player
  // area. The player starts at the slider's volume, mapped as in the volume handler.
  if (!m_player) {
    m_player = new TMediaPlayer({}, this);
    m_view = new TPlayerView(m_player, m_playerArea);
    m_playerArea->layout()->addWidget(m_view);
    m_view->show();
    m_player->SetVolume(m_volume->value() * 200 - 4000);
    connect(m_player, &TMediaPlayer::openStateChanged, this, [this](PlayerOpenState state) {
      // Any open-state change refreshes the controls; only the transition to Open also updates the
      // sequence from the player.
      if (state == PlayerOpenState::Open) PlayerOpened();
      UpdatePlayerControls();
    });
    connect(m_player, &TMediaPlayer::playStateChanged, this, [this] { UpdatePlayerControls(); });
    connect(m_player, &TMediaPlayer::positionChanged, this, &TPageChapters::PlayerPositionChanged);
    connect(m_player, &TMediaPlayer::errorRaised, this, [this](int, const QString& text) {
      const QString status = QStringLiteral("*[Media Player Error] ") + text;
      emit StatusText(status);
      // m_statusShown lets PageHide and SequenceChosen clear this message later.
      m_statusShown = true;
    });
  }
  return m_player;
}

void TPageChapters::LoadPlayer() {
  const TMpegFile* item = CurrentItem();
  if (!item) return;
  TMediaPlayer* player = Player();
  m_playerTime->setText(kZero);
  // The render context exists once the view has been shown (OpenGL makes it then).
  if (!m_view->IsReady()) {
    const QString path = item->FullPath();
    QMetaObject::invokeMethod(
        this,
        [this, path] {
          if (m_view->IsReady()) m_player->Open(path);
        },
        Qt::QueuedConnection);
    return;
  }
  player->Open(item->FullPath());
}

// Ignored when the opened file is not the chosen sequence's.
void TPageChapters::PlayerOpened() {
  TMpegFile* item = CurrentItem();
  if (!item || m_player->FileName() != item->FullPath()) return;
  const double total = m_player->Duration();
  // An unknown duration is taken from the player and truncated to milliseconds; for example
  // 123.4567 s is stored as "123.456", and chapters beyond 123456 ms are deleted.
  if (ChapterCreation::DurationMs(*item) < 0 && total > 0) {
    const qint64 ms = static_cast<qint64>(std::trunc(total * 1000));
    item->SetPlayingTime(QString::number(double(ms) / 1000.0, 'f', 3));
    if (ChapterCreation::DeleteBeyond(*item, ms) > 0)
      ShowBox(TMsgKind::Information,
              QStringLiteral("\r") +
                  Tr(QStringLiteral("One or more chapter points have been deleted, as now the "
                                    "Total Time is known")) +
                  Blanks(5));
    emit ProjectChanged();
  }
  // A frame rate is measured only when the file has none of either kind; for example 15000 frames
  // in 600 s gives 25.
  if (m_player->FrameCount() > 0 && total > 0 && item->MeasuredFrameRate() <= 0 &&
      item->FrameRateValue() <= 0)
    item->SetMeasuredFrameRate(double(m_player->FrameCount()) / total);
  ShowItem();
}

// The time fields take the position relative to EntryOrigin, never below 0; the frame fields
// change only when the player counts frames.
void TPageChapters::PlayerPositionChanged(double seconds) {
  if (!m_player || !m_player->IsOpen() || m_player->Duration() <= 0) return;
  const double relative = std::max(0.0, seconds - EntryOrigin());
  const qint64 ms = qRound64(relative * 1000);
  m_timeAt->SetMilliseconds(ms);
  m_playerTime->SetMilliseconds(ms);
  const qint64 frame = m_player->CurrentFrame();
  if (m_player->FrameCount() > 0) {
    m_frameAt->setText(QString::number(frame));
    m_frameLabel->setText(Tr(QStringLiteral("Frame")) + QStringLiteral(" ") +
                          QString::number(frame) + QStringLiteral(" / ") +
                          QString::number(m_player->FrameCount()));
  }
  // The guard keeps the slider's valueChanged handler from seeking back to a rounded position.
  m_positionGuard = true;
  m_position->setValue(int(std::trunc(relative * 200 / m_player->Duration())));
  m_positionGuard = false;
}

void TPageChapters::UpdatePlayerControls() {
  const bool chosen = CurrentItem() != nullptr;
  const bool ready = chosen && m_player && m_player->IsOpen();
  for (QPushButton* b : m_playerButtons) b->setEnabled(ready);
  m_position->setEnabled(ready);
  m_playerTime->setEnabled(ready);
  m_volume->setEnabled(chosen);
  m_load->setEnabled(chosen && !(m_player && m_player->IsOpen()));
  // The sequence combo is locked while the player is playing.
  m_sequences->setEnabled(m_sequences->count() > 0 &&
                          !(m_player && m_player->PlayState() == PlayerPlayState::Playing));
}

double TPageChapters::EntryOrigin() const {
  // The analysis times chapters and possible entry points from the stream's first time stamp
  // (the pts offset), as the image builder places them; the player's clock counts from the
  // first time stamp its demuxer found. Both are usually the same stamp, but not the first
  // picture's, which often comes a little after the first sound.
  const TMpegFile* item = CurrentItem();
  if (!m_player || !item) return 0;
  bool known = false;
  const double ptsOffset = item->PtsOffsetRaw().toDouble(&known);
  const std::optional<double> start = m_player->StartTimeStamp();
  // For example, a pts offset of 0.5 and a player start of 0.3 give an origin of 0.2; when either
  // is unknown the origin is 0.
  return known && start ? ptsOffset - *start : 0;
}

// With analysed entry points, this jumps to the next or previous one, and a negative target keeps
// the position. Otherwise it steps 10 frames, and does not step when within 10 frames of either
// end.
void TPageChapters::StepPoint(bool forward) {
  const TMpegFile* item = CurrentItem();
  if (!item) return;
  m_player->Pause();
  const double relative = m_player->Position() - EntryOrigin();
  if (item->Analysed() && item->ApsTimes().Count() > 0) {
    const int ms = int(std::lround(relative * 1000));
    const int target = forward ? item->NextAps(ms) : item->PreviousAps(ms);
    if (target >= 0) m_player->SetPosition(EntryOrigin() + target / 1000.0);
    return;
  }
  const qint64 frame = m_player->CurrentFrame();
  const qint64 count = m_player->FrameCount();
  if (count == 0) return;
  if (forward && frame < count - 10) m_player->SetCurrentFrame(frame + 10);
  if (!forward && frame > 10) m_player->SetCurrentFrame(frame - 10);
}

void TPageChapters::ChapterAtPlayer() {
  // Adds a chapter at the player's position relative to EntryOrigin, rounded to milliseconds.
  if (!m_entries->isEnabled() || !m_player || !m_player->IsOpen() || m_player->Duration() <= 0)
    return;
  AddOne(qRound64((m_player->Position() - EntryOrigin()) * 1000), false);
}

bool TPageChapters::SavePicture(const QString& fileName) {
  if (!m_player || !m_player->IsOpen()) return false;
  const QImage picture = m_player->GrabFrame();
  if (picture.isNull()) return false;
  // JPEG unless the name ends in .png, in either case; JPEG is saved at quality 100. The folder is
  // remembered only after a successful save.
  const bool jpeg = !fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  if (!picture.save(fileName, jpeg ? "JPEG" : "PNG", jpeg ? 100 : -1)) return false;
  m_pictureFolder = QFileInfo(fileName).absolutePath();
  return true;
}

int TPageChapters::GeneratePictures(const QString& folder) {
  const TMpegFile* item = CurrentItem();
  if (!item || !m_player || !m_player->IsOpen()) return 0;
  m_pictureFolder = folder;
  const TEntryPointsList* entries = item->EntryPoints();
  int saved = 0;
  for (int i = 0; i < entries->Count(); ++i) {
    const qint64 ms = ChapterTime::TimeTextToMs(entries->TimeText(i));
    emit StatusText(Tr(QStringLiteral("Capturing picture for chapter:")) + QStringLiteral(" ") +
                    QString::number(i) + QLatin1Char('/') + QString::number(entries->Count() - 1));
    // The nested loop waits for seekFinished, or at most 10 s, so that the grab shows the new
    // position.
    QEventLoop wait;
    connect(m_player, &TMediaPlayer::seekFinished, &wait, &QEventLoop::quit);
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    m_player->SetPosition(EntryOrigin() + ms / 1000.0);
    wait.exec();
    const QString name = QDir(folder).filePath(
        item->FileName() + QStringLiteral("_Ch") + (i <= 9 ? QStringLiteral("0") : QString()) +
        QString::number(i) + QLatin1Char('_') + QString::number(ms / 1000.0, 'f', 3) +
        QStringLiteral("s.jpg"));
    if (!SavePicture(name)) break;
    ++saved;
  }
  emit StatusText(QString());
  return saved;
}
