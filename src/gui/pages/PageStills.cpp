/*
 * Turns pictures into MPEG still files for VCD or SVCD and shows a live preview of the result. The
 * left column's controls hold the still type, picture and caption settings, and TransformInfo
 * copies them into one TTransformInfo value. Every control change goes through SettingsChanged,
 * which updates dependent controls and labels and then calls RequestPreview. RequestPreview
 * renders on the thread pool one render at a time, and PreviewDone picks up the result on the GUI
 * thread, rendering again if settings changed meanwhile. Generate checks the chosen pictures, asks
 * before overwriting, queues one TCommandStillEncode per picture on the host's manager, and
 * RunEnded summarises the per-job lines; settings are read and written against m_store while
 * m_reading silences the controls' reactions.
 */
#include "pages/PageStills.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "exec/LogLines.h"
#include "platform/DiscoveryResults.h"
#include "settings/Settings.h"
#include "stills/CaptionText.h"
#include "stills/StillEncoding.h"

namespace {

// The preview works on the picture reduced to twice the largest frame: the frames are at
// most 704 x 576, and a 50-megapixel photo would make every slider move slow.
constexpr int kPreviewSourceWidth = 1408;
constexpr int kPreviewSourceHeight = 1152;

// A picture reduced for the preview.
QImage PreviewSource(const QImage& full) {
  // A picture within both bounds is returned as it is. Otherwise it is scaled to fit, keeping its
  // proportions: 4000 x 3000 gives 1408 x 1056, because the width is the tighter bound (1408/4000
  // = 0.352 is less than 1152/3000 = 0.384).
  if (full.width() <= kPreviewSourceWidth && full.height() <= kPreviewSourceHeight) return full;
  return ScaleImage(
      full, full.size().scaled(kPreviewSourceWidth, kPreviewSourceHeight, Qt::KeepAspectRatio),
      TResizeFilter::Linear);
}

// The stored names of the resize filters, indexed by the filter button ids 0..3; TransformInfo
// casts the same ids to TResizeFilter, and ReadSettings and WriteSettings map names through this
// table.
const char* const kFilterKeys[] = {"Nearest", "Linear", "Spline", "Lanczos"};

// A style sheet that paints a colour button with the colour's #rrggbb name and keeps it wide
// enough to show.
QString ColourButtonStyle(const QColor& colour) {
  return QStringLiteral("background-color: %1; min-width: 40px;").arg(colour.name());
}

// The caption edit's hint: the codes shown on a picture in this system's pictures folder, with
// the date and the time in the forms the caption draws them.
QString CaptionHint() {
  // The default locale formats the sample date and time, so the hint shows them as this user's
  // caption would draw them.
  const QLocale locale;
  QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Without a writable pictures folder, the home folder is used as the example location.
  if (pictures.isEmpty()) pictures = QDir::homePath();
  const QString folder = QDir(pictures).filePath(QStringLiteral("Vacations")) + QLatin1Char('/');
  // Fixed sample values give each code in the hint a concrete result to show.
  const QString d = locale.toString(QDate(2003, 9, 7), QLocale::ShortFormat);
  const QString t = locale.toString(QTime(11, 16, 32), LongTimeFormatWithoutZone(locale));
  return folder +
         QStringLiteral("picture.jpg:\n%f -> picture.jpg\n%n -> picture\n%e -> .jpg\n%p -> ") +
         folder + QStringLiteral("\n%d -> ") + d + QStringLiteral("\n%t -> ") + t +
         QLatin1Char('\n') + Tr(QStringLiteral("EXIF 2.2 tags")) +
         QStringLiteral(
             ": @DateTime, @ImageDescription, @Make, ...\nex: \"%n (%e) - %d @ %t\" -> "
             "\"picture (.jpg) - ") +
         d + QStringLiteral(" @ ") + t + QLatin1Char('"');
}

// The copy at display proportions beside a still: its base name + "_for_pc.jpg".
QString PcPictureFor(const QString& still) {
  // The copy goes in the still's folder under its complete base name; /a/b/pic.v1.mpg gives
  // /a/b/pic.v1_for_pc.jpg, because completeBaseName drops only the last suffix.
  const QFileInfo info(still);
  return QDir(info.absolutePath())
      .filePath(info.completeBaseName() + QStringLiteral("_for_pc.jpg"));
}

// Appends a trailing slash unless the text is empty or already ends with one, so an empty folder
// stays empty.
QString WithSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

}  // namespace

// One preview being rendered: its inputs are copies, its result is read once it is done.
struct TPageMpegStills::TRender {
  // The picture at request time; PreviewDone compares it with m_picture to discard a result for a
  // picture no longer shown.
  QString Path;
  bool Read = false;  // read the picture first
  // Either the page's reduced source copied at request time, or, when Read is set, filled by the
  // worker from the file.
  QImage Source;
  // A snapshot of the controls taken on the GUI thread, so the worker never touches widgets.
  TTransformInfo Info;
  QImage Result;
  // The best initial size Transform reports for this picture; PreviewDone shows it only when a
  // source picture exists.
  QSize BestInitial;
  QString CaptionNote;  // why a picture of the still carries no caption
};

// Builds the controls and then sets them to the same values RegisterDefaults declares, so the page
// looks right before any settings are read.
TPageMpegStills::TPageMpegStills(TToolsHost host, QWidget* parent)
    : TCorvidaTabbedForm(parent), m_host(std::move(host)) {
  setObjectName(QStringLiteral("PageMpegStills"));
  setAcceptDrops(true);
  BuildControls();
  // The registered defaults, until settings are read.
  m_reading = true;
  m_vcd->setChecked(true);
  m_pal->setChecked(true);
  m_high->setChecked(true);
  m_applyCorrection->setChecked(true);
  m_43->setChecked(true);
  m_filters->button(static_cast<int>(TResizeFilter::Spline))->setChecked(true);
  m_noMaximize->setChecked(true);
  m_overlap->setChecked(true);
  m_quality->setValue(20);
  m_font->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
  m_fontSize->setValue(22);
  m_bold->setChecked(true);
  // Index 2 of the horizontal alignment is Right, index 1 of the vertical alignment is Bottom and
  // index 2 of the transparency is 25 %, matching the registered defaults.
  m_hAlign->setCurrentIndex(2);
  m_vAlign->setCurrentIndex(1);
  m_marginV->setValue(20);
  m_marginH->setValue(20);
  m_transparency->setCurrentIndex(2);
  m_deleteTemp->setChecked(true);
  m_reading = false;
  Translate();
}

TPageMpegStills::~TPageMpegStills() {
  // Cuts the watcher's finished signal from this page, so a render that ends during destruction
  // does not call PreviewDone; the worker keeps its own shared copies of the render and the
  // promise.
  if (m_renderWatcher) m_renderWatcher->disconnect(this);
}

// Lays out two columns: the settings group boxes on the left, and the viewers, file fields and run
// buttons on the right. The radio, check, slider and combo helpers give each widget an object name
// and connect its change signal to SettingsChanged, so any setting change refreshes labels and
// preview.
void TPageMpegStills::BuildControls() {
  auto* top = new QHBoxLayout(this);
  auto* settings = new QVBoxLayout;
  top->addLayout(settings, 0);

  auto radio = [this](const char* name, const QString& caption) {
    auto* b = new QRadioButton(this);
    b->setObjectName(QLatin1String(name));
    SetCaption(b, caption);
    // Only the button that turns on reacts, so a switch inside a button group gives one
    // SettingsChanged instead of two.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) SettingsChanged();
    });
    return b;
  };
  auto check = [this](const char* name, const QString& caption) {
    auto* b = new QCheckBox(this);
    b->setObjectName(QLatin1String(name));
    SetCaption(b, caption);
    connect(b, &QCheckBox::toggled, this, [this] { SettingsChanged(); });
    return b;
  };
  auto slider = [this](const char* name, int maximum) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, maximum);
    // A page step moves one notch, as the ranges are small (20 or 10 notches).
    s->setPageStep(1);
    connect(s, &QSlider::valueChanged, this, [this] { SettingsChanged(); });
    return s;
  };
  auto row = [](std::initializer_list<QWidget*> widgets) {
    auto* l = new QHBoxLayout;
    for (QWidget* w : widgets) l->addWidget(w);
    l->addStretch(1);
    return l;
  };
  // Sets a caption only for the three known group names; the returned layout belongs to the box,
  // which is handed back through out.
  auto group = [this](QWidget*& out, const char* name) {
    auto* g = new QGroupBox(this);
    g->setObjectName(QLatin1String(name));
    out = g;
    if (qstrcmp(name, "GroupBoxStillType") == 0) SetCaption(g, QStringLiteral("Still Type"));
    if (qstrcmp(name, "GroupBoxPicture") == 0) SetCaption(g, QStringLiteral("Picture"));
    if (qstrcmp(name, "GroupBoxCaption") == 0) SetCaption(g, QStringLiteral("Caption"));
    return new QVBoxLayout(g);
  };

  QWidget* typeBox = nullptr;
  QVBoxLayout* type = group(typeBox, "GroupBoxStillType");
  m_vcd = radio("RadioButtonVcd2", QStringLiteral("VCD 2.0"));
  m_svcd = radio("RadioButtonSvcd1", QStringLiteral("SVCD"));
  m_hacked = check("CheckBoxSvcdHacked", QStringLiteral("Hacked"));
  m_hacked->setToolTip(Tr(QStringLiteral(
      "Force the horizontal display size to be 480 while standards say 540 or 720.^But many "
      "DVD/SVCD players screw up with these values.")));
  m_pal = radio("RadioButtonPal", QStringLiteral("PAL"));
  m_ntsc = radio("RadioButtonNtsc", QStringLiteral("NTSC"));
  m_high = radio("RadioButtonHigh", QStringLiteral("High"));
  m_low = radio("RadioButtonLow", QStringLiteral("Low"));
  // Each pair gets its own exclusive group, because all these radio buttons share the page as
  // parent and would otherwise form one exclusive set.
  for (auto pair :
       {std::pair<QRadioButton*, QRadioButton*>{m_vcd, m_svcd}, {m_pal, m_ntsc}, {m_high, m_low}}) {
    auto* g = new QButtonGroup(this);
    g->addButton(pair.first);
    g->addButton(pair.second);
  }
  type->addLayout(row({m_vcd, m_svcd, m_hacked}));
  type->addLayout(row({m_pal, m_ntsc}));
  type->addLayout(row({m_high, m_low}));
  m_applyCorrection = check("CheckBoxApplyCorrection", QStringLiteral("Apply Correction"));
  m_43 = radio("RadioButton43", QStringLiteral("4/3"));
  m_169 = radio("RadioButton169", QStringLiteral("16/9"));
  auto* aspectGroup = new QButtonGroup(this);
  aspectGroup->addButton(m_43);
  aspectGroup->addButton(m_169);
  type->addLayout(row({m_applyCorrection, m_43, m_169}));
  settings->addWidget(typeBox);

  QWidget* pictureBox = nullptr;
  QVBoxLayout* picture = group(pictureBox, "GroupBoxPicture");
  // Cropping is 0..20 and shown as a percent, anti-flicker is 0..10 and shown divided by ten, and
  // quality is 0..20 and multiplied by five wherever it is used.
  m_cropping = slider("TrackBarTvCropping", 20);
  m_croppingLabel = new QLabel(this);
  m_antiFlicker = slider("TrackBarAntiFlickering", 10);
  m_antiFlickerLabel = new QLabel(this);
  m_quality = slider("TrackBarMpegQuality", 20);
  m_qualityLabel = new QLabel(this);
  for (auto pair : {std::pair<QLabel*, QSlider*>{m_croppingLabel, m_cropping},
                    {m_antiFlickerLabel, m_antiFlicker},
                    {m_qualityLabel, m_quality}}) {
    picture->addWidget(pair.first);
    picture->addWidget(pair.second);
  }
  m_filters = new QButtonGroup(this);
  auto* filterRow = new QHBoxLayout;
  const char* filterNames[] = {"ResizeNearest", "ResizeLinear", "ResizeSpline", "ResizeLanczos"};
  const char* filterCaptions[] = {"Nearest", "Linear", "Spline", "Lanczos"};
  // The button ids 0..3 follow kFilterKeys and the TResizeFilter order that TransformInfo casts
  // to.
  for (int i = 0; i < 4; ++i) {
    QRadioButton* b = radio(filterNames[i], QLatin1String(filterCaptions[i]));
    m_filters->addButton(b, i);
    filterRow->addWidget(b);
  }
  picture->addLayout(filterRow);
  m_backColor = new QPushButton(this);
  m_backColor->setObjectName(QStringLiteral("PanelColor"));
  connect(m_backColor, &QPushButton::clicked, this, [this] {
    // A cancelled colour dialog returns an invalid colour, which leaves m_back and the preview
    // unchanged.
    const QColor c = QColorDialog::getColor(m_back, this);
    if (!c.isValid()) return;
    m_back = c;
    SettingsChanged();
  });
  auto* backLabel = new QLabel(this);
  backLabel->setObjectName(QStringLiteral("LabelBackground"));
  SetCaption(backLabel, QStringLiteral("Background"));
  picture->addLayout(row({backLabel, m_backColor}));
  m_noMaximize = check("CheckBoxStillNoMaximize", QStringLiteral("Do not maximize small images"));
  m_overlap = check("CheckBoxOverlapCaption", QStringLiteral("Overlap caption with image"));
  picture->addWidget(m_noMaximize);
  picture->addWidget(m_overlap);
  settings->addWidget(pictureBox);

  QWidget* captionBox = nullptr;
  QVBoxLayout* captionLayout = group(captionBox, "GroupBoxCaption");
  m_caption = new QLineEdit(this);
  m_caption->setObjectName(QStringLiteral("EditTextToRender"));
  // The hint is built once here, from the locale and pictures folder at build time.
  m_caption->setToolTip(CaptionHint());
  connect(m_caption, &QLineEdit::textChanged, this, [this] { SettingsChanged(); });
  captionLayout->addWidget(m_caption);
  m_font = new QFontComboBox(this);
  m_font->setObjectName(QStringLiteral("ComboBoxFont"));
  connect(m_font, &QFontComboBox::currentFontChanged, this, [this] { SettingsChanged(); });
  m_fontSize = new QSpinBox(this);
  m_fontSize->setObjectName(QStringLiteral("ComboBoxFontSize"));
  // The 6..99 range matches the qBound in ReadSettings, so a stored size outside it is clamped the
  // same way.
  m_fontSize->setRange(6, 99);
  connect(m_fontSize, &QSpinBox::valueChanged, this, [this] { SettingsChanged(); });
  captionLayout->addLayout(row({m_font, m_fontSize}));
  m_bold = check("ToolButtonBold", QStringLiteral("Bold"));
  m_italic = check("ToolButtonItalic", QStringLiteral("Italic"));
  m_underline = check("ToolButtonUnderline", QStringLiteral("Underline"));
  m_bold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  m_italic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  m_underline->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  m_textColor = new QPushButton(this);
  m_textColor->setObjectName(QStringLiteral("ToolButtonFontColor"));
  connect(m_textColor, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(m_text, this);
    if (!c.isValid()) return;
    m_text = c;
    SettingsChanged();
  });
  // The box behind the caption: none, a colour of the palette or any colour.
  m_textBackColor = new QPushButton(this);
  m_textBackColor->setObjectName(QStringLiteral("ToolButtonFontBackColor"));
  m_textBackColor->setToolTip(Tr(QStringLiteral("Caption background")));
  // The menu is a child of its button, so it lives and dies with it.
  auto* backMenu = new QMenu(m_textBackColor);
  m_noTextBack = backMenu->addAction(Tr(QStringLiteral("No Background")));
  m_noTextBack->setObjectName(QStringLiteral("ActionNoBackground"));
  m_noTextBack->setCheckable(true);
  // An invalid QColor means no caption background: SettingsChanged and WriteSettings test it with
  // isValid, and TransformInfo passes it on as it is.
  connect(m_noTextBack, &QAction::triggered, this, [this] {
    m_textBack = QColor();
    SettingsChanged();
  });
  backMenu->addSeparator();
  for (const QColor& colour : {QColor(Qt::black), QColor(Qt::white), QColor(Qt::darkGray),
                               QColor(Qt::darkBlue), QColor(Qt::darkRed)}) {
    QAction* action = backMenu->addAction(colour.name());
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    action->setIcon(QIcon(swatch));
    // Each palette action captures its own colour by value.
    connect(action, &QAction::triggered, this, [this, colour] {
      m_textBack = colour;
      SettingsChanged();
    });
  }
  backMenu->addSeparator();
  connect(backMenu->addAction(Tr(QStringLiteral("More Colors..."))), &QAction::triggered, this,
          [this] {
            // The dialog opens on the current background colour, or on black when there is none.
            const QColor c =
                QColorDialog::getColor(m_textBack.isValid() ? m_textBack : Qt::black, this);
            if (!c.isValid()) return;
            m_textBack = c;
            SettingsChanged();
          });
  m_textBackColor->setMenu(backMenu);
  captionLayout->addLayout(row({m_bold, m_italic, m_underline, m_textColor, m_textBackColor}));
  auto combo = [this](const char* name, const QStringList& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    connect(c, &QComboBox::currentIndexChanged, this, [this] { SettingsChanged(); });
    return c;
  };
  // The item order Left, Middle, Right is the index TransformInfo casts to THAlign and the order
  // of the names WriteSettings stores.
  m_hAlign = combo("ComboBoxHAlign", {Tr(QStringLiteral("Left")), Tr(QStringLiteral("Middle")),
                                      Tr(QStringLiteral("Right"))});
  m_vAlign = combo("ComboBoxVAlign", {Tr(QStringLiteral("Top")), Tr(QStringLiteral("Bottom"))});
  // The number before the space is the percentage that TransformInfo and WriteSettings parse, and
  // ReadSettings finds an item by the same "N %" text, so the items must keep that form.
  m_transparency = combo("ComboBoxTransparency",
                         {QStringLiteral("0 %"), QStringLiteral("10 %"), QStringLiteral("25 %"),
                          QStringLiteral("50 %"), QStringLiteral("75 %")});
  captionLayout->addLayout(row({m_hAlign, m_vAlign, m_transparency}));
  m_marginV = new QSpinBox(this);
  m_marginV->setObjectName(QStringLiteral("SpinEditVerticalMargin"));
  m_marginH = new QSpinBox(this);
  m_marginH->setObjectName(QStringLiteral("SpinEditHorizontalMargin"));
  for (QSpinBox* s : {m_marginV, m_marginH}) {
    // Both margins share the range 0..150 and the same reaction.
    s->setRange(0, 150);
    connect(s, &QSpinBox::valueChanged, this, [this] { SettingsChanged(); });
  }
  captionLayout->addLayout(row({m_marginV, m_marginH}));
  settings->addWidget(captionBox);

  m_deleteTemp = check("CheckBoxStillDeleteTempFiles", QStringLiteral("Delete Temporary files"));
  m_continueOnErrors =
      check("CheckBoxStillContinueOnErrors", QStringLiteral("On error, continue without asking"));
  m_recursive = check("CheckBoxStillRecursiveSelectFolder", QStringLiteral("Include SubFolders"));
  settings->addWidget(m_deleteTemp);
  settings->addWidget(m_continueOnErrors);
  settings->addWidget(m_recursive);
  settings->addStretch(1);

  // The viewers and the run.
  auto* right = new QVBoxLayout;
  top->addLayout(right, 1);
  auto edit = [this](const char* name, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
  };
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    SetCaption(b, caption);
    return b;
  };
  // The input name is read-only; only LoadPicture, the reset button and an encode's SourceLoaded
  // change it.
  m_inName = edit("EditInImageFilename", true);
  QPushButton* browseIn = button("ButtonBrowseIn", QStringLiteral("Browse"));
  connect(browseIn, &QPushButton::clicked, this, [this] { BrowseInput(); });
  auto* inRow = new QHBoxLayout;
  inRow->addWidget(m_inName, 1);
  inRow->addWidget(browseIn);
  right->addLayout(inRow);
  auto viewer = [this](const char* name) {
    auto* v = new QLabel(this);
    v->setObjectName(QLatin1String(name));
    v->setMinimumSize(240, 180);
    v->setAlignment(Qt::AlignCenter);
    v->setFrameShape(QFrame::StyledPanel);
    v->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return v;
  };
  m_inViewer = viewer("ImageIn");
  m_inViewer->setToolTip(Tr(QStringLiteral("Supports Image Drag'n Drop")));
  m_outViewer = viewer("ImageOut");
  auto* viewers = new QHBoxLayout;
  viewers->addWidget(m_inViewer, 1);
  // The output viewer gets twice the stretch of the input viewer.
  viewers->addWidget(m_outViewer, 2);
  right->addLayout(viewers, 1);
  m_finalSize = new QLabel(this);
  m_bestSize = new QLabel(this);
  right->addLayout(row({m_finalSize, m_bestSize}));
  m_captionNote = new QLabel(this);
  m_captionNote->setObjectName(QStringLiteral("LabelCaptionNote"));
  m_captionNote->setWordWrap(true);
  // Hidden until a render reports why a caption was left out.
  m_captionNote->hide();
  right->addWidget(m_captionNote);
  m_outName = edit("EditOutImageName", true);
  right->addWidget(m_outName);
  m_outFolder = edit("EditOutImageFolder", false);
  m_outFolder->setPlaceholderText(
      Tr(QStringLiteral("Output Image Folder (put nothing to use the source picture location)")));
  QPushButton* browseOut = button("ButtonBrowseOut", QStringLiteral("Browse"));
  connect(browseOut, &QPushButton::clicked, this, [this] { BrowseOutput(); });
  auto* outRow = new QHBoxLayout;
  outRow->addWidget(m_outFolder, 1);
  outRow->addWidget(browseOut);
  right->addLayout(outRow);
  m_generate = button("ButtonGenerate", QStringLiteral("Generate"));
  m_files = button("ButtonFiles", QStringLiteral("File(s)"));
  m_folder = button("ButtonFolder", QStringLiteral("Folder"));
  m_reset = button("ButtonResetViewer", QStringLiteral("Reset Viewer"));
  m_addToProject = button("ButtonAddToProject", QStringLiteral("Add to project"));
  // Stays disabled until a run has made at least one still.
  m_addToProject->setEnabled(false);
  connect(m_generate, &QPushButton::clicked, this, [this] {
    // A single picture is encoded in single mode, where a missing file or an unsupported extension
    // is reported instead of skipped.
    if (!m_picture.isEmpty()) Generate({m_picture}, true);
  });
  connect(m_files, &QPushButton::clicked, this, [this] { ChooseFiles(); });
  connect(m_folder, &QPushButton::clicked, this, [this] { ChooseFolder(); });
  connect(m_reset, &QPushButton::clicked, this, [this] {
    // With the picture and source cleared, the preview renders without a picture and the viewers
    // are cleared.
    m_picture.clear();
    m_source = QImage();
    m_inName->clear();
    m_outName->clear();
    RequestPreview();
  });
  connect(m_addToProject, &QPushButton::clicked, this, [this] {
    // Emits the stills made by the last run, including those made from corrupt pictures.
    if (!m_made.isEmpty()) emit AddStillsRequested(m_made);
  });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {m_generate, m_files, m_folder, m_reset, m_addToProject})
    buttons->addWidget(b);
  right->addLayout(buttons);
}

// Refreshes the derived labels and the preview whenever the page is shown.
void TPageMpegStills::PageShow() { SettingsChanged(); }

// Copies every control into a value. It reads widgets, so it runs on the GUI thread, and
// RequestPreview and Generate pass its copy to work done elsewhere.
TTransformInfo TPageMpegStills::TransformInfo() const {
  TTransformInfo info;
  info.StillType = StillTypeFor(m_vcd->isChecked(), m_pal->isChecked(), m_high->isChecked());
  info.Cropping = m_cropping->value();
  info.BackColor = m_back;
  // checkedId is -1 when no filter is checked, and max turns that into filter 0.
  info.ResizeFilter = static_cast<TResizeFilter>(std::max(0, m_filters->checkedId()));
  // Without correction the aspect is None, whichever of 4/3 or 16/9 is checked.
  info.AspectCode = !m_applyCorrection->isChecked() ? TAspectCode::None
                    : m_169->isChecked()            ? TAspectCode::Display169
                                                    : TAspectCode::Display43;
  info.Maximize = !m_noMaximize->isChecked();
  info.OverlapCaption = m_overlap->isChecked();
  // The slider's 0..10 becomes 0.0..1.0; 7 gives 0.7.
  info.AntiFlicker = m_antiFlicker->value() / 10.0;
  info.Caption.Text = m_caption->text();
  info.Caption.Color = m_text;
  info.Caption.FontName = m_font->currentFont().family();
  info.Caption.FontSize = m_fontSize->value();
  info.Caption.Bold = m_bold->isChecked();
  info.Caption.Italic = m_italic->isChecked();
  info.Caption.Underline = m_underline->isChecked();
  info.Caption.BackColor = m_textBack;
  // An index of -1, when nothing is selected, is clamped to the first alignment.
  info.Caption.HAlign = static_cast<THAlign>(std::max(0, m_hAlign->currentIndex()));
  info.Caption.VAlign = m_vAlign->currentIndex() == 0 ? TVAlign::Top : TVAlign::Bottom;
  info.Caption.MarginV = m_marginV->value();
  info.Caption.MarginH = m_marginH->value();
  // "25 %" is cut at the first space into "25", which gives 25.
  info.Caption.Transparency = m_transparency->currentText().section(QLatin1Char(' '), 0, 0).toInt();
  info.Caption.AALevel = 2;
  return info;
}

// Returns at once while m_reading is set. Otherwise it enforces the dependencies between controls,
// refreshes the colour buttons and the derived labels, and asks for a preview.
void TPageMpegStills::SettingsChanged() {
  if (m_reading) return;
  // SVCD stills always carry an aspect correction (mpeg2enc refuses square pixels for SVCD).
  if (m_svcd->isChecked() && !m_applyCorrection->isChecked()) m_applyCorrection->setChecked(true);
  // Checking the box above emits toggled, so SettingsChanged first runs once nested and this call
  // then goes on; its own RequestPreview then only marks m_renderAgain while the first render
  // runs.
  m_applyCorrection->setEnabled(!m_svcd->isChecked());
  m_hacked->setEnabled(m_svcd->isChecked());
  m_43->setEnabled(m_applyCorrection->isChecked());
  m_169->setEnabled(m_applyCorrection->isChecked());
  // The horizontal margin is disabled when the alignment is Middle (index 1).
  m_marginH->setEnabled(m_hAlign->currentIndex() != 1);
  // A style sheet set again restyles the button: only a change is set.
  auto style = [](QPushButton* button, const QString& sheet) {
    // Comparing first avoids restyling a button whose colour has not changed.
    if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
  };
  style(m_backColor, ColourButtonStyle(m_back));
  style(m_textColor, ColourButtonStyle(m_text));
  m_noTextBack->setChecked(!m_textBack.isValid());
  // The button shows "No Background" only when there is no colour, and its style sheet is cleared
  // in that case.
  m_textBackColor->setText(m_textBack.isValid() ? QString() : Tr(QStringLiteral("No Background")));
  style(m_textBackColor, m_textBack.isValid() ? ColourButtonStyle(m_textBack) : QString());
  const TTransformInfo info = TransformInfo();
  m_croppingLabel->setText(Tr(QStringLiteral("TV Cropping")) + QStringLiteral(": ") +
                           QString::number(info.Cropping) + QLatin1Char('%'));
  m_antiFlickerLabel->setText(Tr(QStringLiteral("Anti-Flickering")) + QStringLiteral(": ") +
                              QString::number(info.AntiFlicker, 'f', 1));
  // The slider value times five is the quality given to StillTargetSize; 20 gives 100, the same
  // scale Generate gives each job.
  m_qualityLabel->setText(Tr(QStringLiteral("Mpeg Size (Quality)")) + QStringLiteral(": ") +
                          QString::number(StillTargetSize(m_quality->value() * 5, info.StillType)) +
                          QStringLiteral("KB"));
  const QSize frame = StillFrameSize(info.StillType);
  m_finalSize->setText(Tr(QStringLiteral("Final Size")) + QStringLiteral(": ") +
                       QString::number(frame.width()) + QLatin1Char('x') +
                       QString::number(frame.height()));
  // This size comes from the settings alone; once a picture is loaded, PreviewDone replaces it
  // with the size Transform reports for that picture.
  const QSize best = BestInitialSize(info.StillType, info.AspectCode, info.Cropping);
  m_bestSize->setText(Tr(QStringLiteral("Best Initial Size")) + QStringLiteral(": ") +
                      QString::number(best.width()) + QLatin1Char('x') +
                      QString::number(best.height()));
  RequestPreview();
}

// True while a render runs or while another is queued behind it.
bool TPageMpegStills::PreviewPending() const { return m_render != nullptr || m_renderAgain; }

// Strips quotes and makes the path absolute. m_loading asks the next render to read the file, and
// the source is emptied so that render does not reuse the previous picture.
void TPageMpegStills::LoadPicture(const QString& path) {
  QString name = path;
  name.remove(QLatin1Char('"'));
  m_picture = QFileInfo(name).absoluteFilePath();
  m_loading = true;
  m_source = QImage();
  m_inName->setText(m_picture);
  // The proposed output name is the base name plus .mpg; /x/pic.jpg gives pic.mpg.
  m_outName->setText(QFileInfo(m_picture).completeBaseName() + QStringLiteral(".mpg"));
  RequestPreview();
}

// Starts a render of the current picture and settings on the global thread pool. If one is already
// running it only marks m_renderAgain, and PreviewDone starts a render with the newest values
// then.
void TPageMpegStills::RequestPreview() {
  if (m_render) {
    // One render at a time; the latest settings are rendered once it is done.
    m_renderAgain = true;
    return;
  }
  m_renderAgain = false;
  auto render = std::make_shared<TRender>();
  render->Path = m_picture;
  // The read request passes to this render and is cleared. A LoadPicture made while a render runs
  // keeps m_loading set until the next render takes it.
  render->Read = m_loading;
  render->Source = m_source;
  render->Info = TransformInfo();
  m_loading = false;
  m_render = render;
  // The watcher is created once and given a new future for each render; its finished signal runs
  // PreviewDone on the GUI thread.
  if (!m_renderWatcher) {
    m_renderWatcher = new QFutureWatcher<void>(this);
    connect(m_renderWatcher, &QFutureWatcher<void>::finished, this, &TPageMpegStills::PreviewDone);
  }
  auto promise = std::make_shared<QPromise<void>>();
  m_renderWatcher->setFuture(promise->future());
  // Without a settings store, pictures are auto-rotated.
  const bool autoRotate = m_store ? m_store->GetBool(QStringLiteral("AutoRotateImages")) : true;
  // The worker touches only its shared TRender and promise, never widgets or page members, so it
  // can run while the user keeps changing settings.
  QThreadPool::globalInstance()->start([render, promise, autoRotate] {
    promise->start();
    if (render->Read && !render->Path.isEmpty()) {
      // A large JPEG is decoded reduced, down to what the largest frame shows.
      render->Source = PreviewSource(::LoadPicture(render->Path, autoRotate, QSize(768, 576)));
    }
    const TTransformResult result = Transform(render->Source, render->Path, true, render->Info);
    render->Result = result.Image;
    render->BestInitial = result.Geometry.BestInitial;
    bool companionLeftOut = false;
    // The low-resolution companion is checked only when the main still kept its caption, the type
    // has a companion, a picture exists and the caption is not blank; otherwise companionLeftOut
    // stays false.
    if (!result.Geometry.CaptionLeftOut && HasCompanion(render->Info.StillType) &&
        !render->Source.isNull() && !render->Info.Caption.Text.trimmed().isEmpty()) {
      TTransformInfo low = render->Info;
      low.StillType = LowResolutionCompanion(low.StillType);
      companionLeftOut = !CaptionFits(render->Path, low);
    }
    render->CaptionNote = CaptionLeftOutNote(result.Geometry.CaptionLeftOut, companionLeftOut);
    promise->finish();
  });
}

void TPageMpegStills::PreviewDone() {
  // Emptying m_render first lets the RequestPreview calls below start a new render instead of only
  // queuing one.
  const std::shared_ptr<TRender> render = std::move(m_render);
  m_render.reset();
  if (!render) return;
  // The result belongs to a picture no longer shown, so it is dropped and a render of the current
  // picture starts.
  if (render->Path != m_picture) {
    // Another picture was shown meanwhile (an encode of a batch): that one is rendered.
    RequestPreview();
    return;
  }
  if (render->Read) {
    m_source = render->Source;
    // Only a render that read the file replaces m_source, so an empty result here means the file
    // could not be read.
    if (m_source.isNull()) {
      // A picture that cannot be read clears the viewers without a word.
      m_picture.clear();
      m_inName->clear();
      m_outName->clear();
    }
  }
  m_preview = render->Result;
  m_captionNote->setText(render->CaptionNote);
  m_captionNote->setVisible(!render->CaptionNote.isEmpty());
  // Without a source, the settings-only size written by SettingsChanged stays in the label.
  if (!m_source.isNull())
    m_bestSize->setText(Tr(QStringLiteral("Best Initial Size")) + QStringLiteral(": ") +
                        QString::number(render->BestInitial.width()) + QLatin1Char('x') +
                        QString::number(render->BestInitial.height()));
  ShowViewers();
  // A queued request starts only after this result is shown, so a burst of changes ends in one
  // render of the latest values.
  if (m_renderAgain) RequestPreview();
  emit PreviewRendered();
}

// Scales each image to its viewer less 4 pixels, fast for the input and smooth for the output, and
// clears a viewer whose image is null; resizes, renders and encode signals all call it.
void TPageMpegStills::ShowViewers() {
  auto show = [](QLabel* viewer, const QImage& image, Qt::TransformationMode mode) {
    if (image.isNull()) {
      viewer->clear();
      return;
    }
    viewer->setPixmap(
        QPixmap::fromImage(image.scaled(viewer->size() - QSize(4, 4), Qt::KeepAspectRatio, mode)));
  };
  show(m_inViewer, m_source, Qt::FastTransformation);
  show(m_outViewer, m_preview, Qt::SmoothTransformation);
}

void TPageMpegStills::resizeEvent(QResizeEvent* event) {
  TCorvidaTabbedForm::resizeEvent(event);
  ShowViewers();
}

void TPageMpegStills::BrowseInput() {
  const TPictureFilter filter = PictureFilter(Tr(QStringLiteral("All Supported Image Formats")));
  // The dialog starts in the current picture's folder, or in the dialog's default folder when
  // there is no picture.
  const QString start = m_picture.isEmpty() ? QString() : QFileInfo(m_picture).absolutePath();
  const QString file = QFileDialog::getOpenFileName(this, QString(), start, filter.Filter);
  if (!file.isEmpty()) LoadPicture(file);
}

void TPageMpegStills::BrowseOutput() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, Tr(QStringLiteral("Output Directory")), m_outFolder->text());
  if (folder.isEmpty()) return;
  const QFileInfo info(folder);
  // An unwritable folder clears the field; a writable one gets a trailing slash.
  m_outFolder->setText(info.isWritable() ? WithSlash(folder) : QString());
}

void TPageMpegStills::ChooseFiles() {
  const TPictureFilter filter = PictureFilter(Tr(QStringLiteral("All Supported Image Formats")));
  QStringList files = QFileDialog::getOpenFileNames(this, Tr(QStringLiteral("Open Picture files")),
                                                    QString(), filter.Filter);
  // Sorting fixes the encode order and the numbering in the log.
  files.sort();
  if (!files.isEmpty()) Generate(files, false);
}

void TPageMpegStills::ChooseFolder() {
  const QString folder =
      QFileDialog::getExistingDirectory(this, Tr(QStringLiteral("Select Directory")));
  // The folder is expanded with the Include SubFolders setting before the batch is checked.
  if (!folder.isEmpty()) Generate(ExpandDropped({folder}), false);
}

// Lists the dropped files first, sorted, then the files of each dropped folder, folders in sorted
// order and files by name. Subfolders are scanned depth-first only when Include SubFolders is
// checked, and no extension is filtered here, since Generate does that. {b.jpg, dirA, a.png} gives
// a.png, b.jpg, then the files of dirA.
QStringList TPageMpegStills::ExpandDropped(const QStringList& names) const {
  QStringList files, folders, result;
  for (const QString& name : names) (QFileInfo(name).isDir() ? folders : files) << name;
  files.sort();
  folders.sort();
  result = files;
  const bool recursive = m_recursive->isChecked();
  // A std::function lets the scanning lambda call itself for each subfolder.
  std::function<void(const QString&)> scan = [&](const QString& folder) {
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
      result << info.absoluteFilePath();
    if (!recursive) return;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      scan(info.absoluteFilePath());
  };
  for (const QString& folder : folders) scan(folder);
  return result;
}

void TPageMpegStills::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted; dropEvent keeps only the local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TPageMpegStills::dropEvent(QDropEvent* event) {
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) names << url.toLocalFile();
  // A single dropped file is only loaded for preview; several files or any folder are encoded as a
  // batch, and an empty list ends in Generate returning at once.
  if (names.size() == 1 && QFileInfo(names.first()).isFile()) {
    LoadPicture(names.first());
    return;
  }
  Generate(ExpandDropped(names), false);
}

void TPageMpegStills::SetPageEnabled(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(m_generate), static_cast<QWidget*>(m_files),
                     static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_addToProject)})
    w->setEnabled(enabled && (w != m_addToProject || !m_made.isEmpty()));
}

// Checks the pictures, maps them to still files, confirms overwrites, logs the list and queues one
// encode command per picture before running the manager. In single mode the first bad picture
// stops everything with a message; in batch mode bad entries are skipped silently.
void TPageMpegStills::Generate(const QStringList& pictures, bool single) {
  // Nothing happens without pictures, when Discovery reports MjpegAvailable false, without a
  // manager, or while the manager is already running.
  if (pictures.isEmpty() || !Discovery().MjpegAvailable || !m_host.Manager ||
      m_host.Manager->IsRunning())
    return;
  TLogSink log = m_host.LogSink;
  auto info = [&log](const QString& text) {
    if (log) log(nullptr, MakeLogTag({}, LogLevel::Information, text));
  };
  // RunEnded writes this text back into the output folder field when the run ends.
  m_savedOutFolder = m_outFolder->text();
  QString folder = m_outFolder->text().trimmed();
  // "/" and a path that is not an existing folder are cleared to an empty folder.
  if (folder == QLatin1String("/") || (!folder.isEmpty() && !QFileInfo(folder).isDir()))
    folder.clear();
  const QStringList extensions =
      PictureFilter(Tr(QStringLiteral("All Supported Image Formats"))).Extensions;
  QStringList accepted;
  for (QString name : pictures) {
    name.remove(QLatin1Char('"'));
    name = name.trimmed();
    const QFileInfo file(name);
    // The extension is compared in lower case with its dot; "PIC.JPG" gives ".jpg".
    const QString extension =
        file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix().toLower();
    if (single) {
      if (!file.isFile()) {
        UserInterface().ShowMessage(
            TMsgKind::Error, FormatS(Tr(QStringLiteral("The file \"%s\" does not exist")), name));
        return;
      }
      if (!extensions.contains(extension)) {
        UserInterface().ShowMessage(TMsgKind::Error,
                                    CR + Tr(QStringLiteral("Unsupported Picture extension")) +
                                        QStringLiteral(": ") + extension + Blanks(5) + CR);
        return;
      }
    } else if (!file.isFile() || !extensions.contains(extension)) {
      continue;
    }
    accepted << file.absoluteFilePath();
  }
  accepted = DistinctPictures(accepted);
  if (accepted.isEmpty()) return;
  // Generate relies on StillFilesFor returning one still per accepted picture in the same order,
  // since stills[i] is paired with accepted[i] below.
  const QStringList stills = StillFilesFor(accepted, folder);
  // Files of that name are replaced only when the user confirms (and only once each new
  // file is complete).
  QStringList existing;
  // Checks each still and, when temporary files are kept, its _for_pc.jpg copy; a symbolic link
  // counts as existing even if its target is missing.
  for (const QString& still : stills) {
    for (const QString& output :
         {still, m_deleteTemp->isChecked() ? QString() : PcPictureFor(still)}) {
      const QFileInfo file(output);
      if (!output.isEmpty() && (file.exists() || file.isSymLink())) existing << output;
    }
  }
  // No is the default, and any answer other than Yes cancels the whole run before anything is
  // queued.
  if (!existing.isEmpty() &&
      UserInterface().Ask(TMsgKind::Confirmation,
                          FormatS(Tr(QStringLiteral("%s file already exists... Confirm overwrite")),
                                  QStringLiteral("MPG")) +
                              CR + CR + existing.join(CR),
                          TMsgButton::Yes | TMsgButton::No, TMsgButton::No) != TMsgButton::Yes)
    return;
  info(QString::number(accepted.size()) + QLatin1Char(' ') + Tr(QStringLiteral("files")) +
       QLatin1Char(':'));
  for (int i = 0; i < accepted.size(); ++i) info(QStringLiteral("[%1] ").arg(i + 1) + accepted[i]);

  // Resets the per-run state that the ended callbacks and RunEnded fill.
  m_jobLines.clear();
  m_made.clear();
  m_addToProject->setEnabled(false);
  const TTransformInfo transform = TransformInfo();
  const bool autoRotate = m_store ? m_store->GetBool(QStringLiteral("AutoRotateImages")) : true;
  const int count = static_cast<int>(accepted.size());
  for (int i = 0; i < count; ++i) {
    // Each job starts as [SKIPPED], and its ended callback overwrites slot i, so a job that never
    // ends or is cancelled stays skipped in the summary.
    m_jobLines << QStringLiteral("[SKIPPED] \t") + accepted[i];
    auto job = std::make_shared<TStillJob>();
    job->SourcePicture = accepted[i];
    job->StillFile = stills[i];
    if (!m_deleteTemp->isChecked()) job->PcPicture = PcPictureFor(job->StillFile);
    job->AutoRotate = autoRotate;
    job->Quality = m_quality->value() * 5;
    // The hacked display size applies only to SVCD stills.
    job->SvcdHacked = m_svcd->isChecked() && m_hacked->isChecked();
    job->Transform = transform;
    job->Tools = TStillTools::FromDiscovery();
    job->Index = i + 1;
    job->Count = count;
    // The setting is read per job when the job is queued, so a later change does not affect this
    // run.
    const bool continueOnErrors = m_continueOnErrors->isChecked();
    auto ended = [this, i, count, continueOnErrors](TCommandInterface* sender,
                                                    TExecuteStatus& status, bool& continueRun,
                                                    TCommandParam*) {
      // The sender is the encode command this callback was given to, so the static cast recovers
      // its job.
      const auto* encode = static_cast<TCommandStillEncode*>(sender);
      const TStillJob& j = encode->Job();
      if (status.IsSucceeded()) {
        // A still made from a picture that is not whole is counted apart.
        m_jobLines[i] = encode->CorruptPicture()
                            ? QStringLiteral("[CORRUPT] \t") + j.SourcePicture +
                                  QStringLiteral("  -  ") + status.Warnings.first()
                            : QStringLiteral("[SUCCESS] \t") + j.SourcePicture;
        // A still made from a corrupt picture still counts as made and can be added to the
        // project.
        m_made << j.StillFile;
      } else if (!status.IsCancelled()) {
        m_jobLines[i] = QStringLiteral("[ERROR]   \t") + j.SourcePicture + QStringLiteral("  -  ") +
                        status.Errors.join(QLatin1Char(' ')).replace(CR, QStringLiteral(" "));
        // The user is asked only when Continue on errors is off and more jobs follow; Yes is the
        // default, and No sets continueRun to false.
        if (!continueOnErrors && i + 1 < count)
          continueRun = UserInterface().Ask(
                            TMsgKind::Confirmation,
                            Tr(QStringLiteral("Do you want to continue ?")) + Blanks(7),
                            TMsgButton::Yes | TMsgButton::No, TMsgButton::Yes) == TMsgButton::Yes;
      }
    };
    auto* command = new TCommandStillEncode(
        nullptr, job, TCommandStillEncode::EncodeOptions(*job, m_host.LogSink, ended));
    // While a picture is encoded, the page shows it; m_loading is cleared so the next preview
    // renders this reduced source instead of reading the file again.
    connect(command, &TCommandStillEncode::SourceLoaded, this,
            [this, name = accepted[i], still = stills[i]](const QImage& picture) {
              // The page shows the picture being encoded, and a later Generate or preview
              // works on that one.
              m_picture = name;
              m_loading = false;
              m_source = PreviewSource(picture);
              m_inName->setText(name);
              m_outName->setText(QFileInfo(still).fileName());
              ShowViewers();
            });
    // Each prepared frame replaces the preview, so the output viewer follows the encode.
    connect(command, &TCommandStillEncode::FramePrepared, this, [this](const QImage& frame) {
      m_preview = frame;
      ShowViewers();
    });
    m_host.Manager->Add(command);
  }
  TRunOptions options;
  options.RunName = QStringLiteral("MpegStills.Generate");
  options.StopOnFailure = false;
  // With one slot per core and StopOnFailure off, one failed picture does not stop the others, and
  // the index captured per job keeps the summary lines in input order whatever order the jobs end
  // in.
  options.Slots = TRunOptions::OneSlotPerCore;
  // Only batches play a sound at the end, and it is the same on success and on failure.
  options.SuccessSound = single ? TRunSound::None : TRunSound::SeveralStillsEnded;
  options.FailureSound = options.SuccessSound;
  options.CommandLines = m_host.CommandLines;
  // RunEnded gets the summary once every queued command is done.
  options.OnAllDone = [this](TCommandsManager*, bool all) { RunEnded(all); };
  m_host.Manager->Run(std::move(options));
}

// Counts results from the prefix of each job line; the bool from the manager is not used.
void TPageMpegStills::RunEnded(bool) {
  TLogSink log = m_host.LogSink;
  auto line = [&log](const QString& level, const QString& text) {
    // An empty level writes the text as it is, without a log tag.
    if (log) log(nullptr, level.isEmpty() ? text : MakeLogTag({}, level, text));
  };
  const int n = static_cast<int>(m_jobLines.size());
  line(LogLevel::Information,
       Tr(QStringLiteral("MPEG stills creation summary")) + QStringLiteral(" (") +
           Tr(QStringLiteral("Files with supported picture extensions")) + QStringLiteral(" = ") +
           QString::number(n) + QStringLiteral("):"));
  int succeeded = 0, failed = 0, corrupt = 0;
  for (const QString& job : m_jobLines) {
    if (job.startsWith(QLatin1String("[SUCCESS]"))) {
      ++succeeded;
      line(LogLevel::Information, job);
    } else if (job.startsWith(QLatin1String("[CORRUPT]"))) {
      ++corrupt;
      line(LogLevel::Warning, job);
    } else if (job.startsWith(QLatin1String("[ERROR]"))) {
      ++failed;
      line(LogLevel::Error, job);
    } else {
      line(LogLevel::Warning, job);
    }
  }
  // Whatever is not a success, a corrupt picture or an error was skipped; 5 lines with 3 successes
  // and 1 error leave 1 skipped.
  const int skipped = n - succeeded - failed - corrupt;
  QString text = Tr(QStringLiteral("Mpeg Still(s) creation finished")) + CR + CR +
                 Tr(QStringLiteral("Number of pictures")) + QStringLiteral(": ") +
                 QString::number(n) + CR;
  const struct {
    const char* Caption;
    int Count;
  } counts[] = {{"Succeeded", succeeded},
                {"Made from a corrupt picture", corrupt},
                {"Failed", failed},
                {"Skipped", skipped}};
  // Only the non-zero counts appear in the message.
  for (const auto& c : counts)
    if (c.Count > 0)
      text += Blanks(3) + Tr(QLatin1String(c.Caption)) + QStringLiteral(": ") +
              QString::number(c.Count) + CR;
  // The same summary goes to the log line by line, with empty lines dropped.
  for (const QString& l : text.split(CR, Qt::SkipEmptyParts)) line(LogLevel::Information, l);
  m_outFolder->setText(m_savedOutFolder);
  // Add to project becomes usable when this run made at least one still.
  m_addToProject->setEnabled(!m_made.isEmpty());
  UserInterface().ShowMessage(TMsgKind::Information,
                              text + CR + Tr(QStringLiteral("See the log page for details")));
}

// Declares every key with the value the constructor gives its control. The key names must match
// ReadSettings and WriteSettings character for character.
void TPageMpegStills::RegisterDefaults() {
  if (!m_store) return;
  DeclareSettings({
      {"StillType", QStringLiteral("StillVcd")},
      {"StillSvcdHacked", false},
      {"StillPal", true},
      {"StillHigh", true},
      {"StillNoMaximize", true},
      {"OverlapCaption", true},
      {"StillMpegQuality", 20},
      {"StillTvCropping", 0},
      {"AntiFlickering", 0},
      {"StillApplyARCorrection", true},
      {"StillTvAspectRatio", true},
      {"StillResizeFilter", QStringLiteral("Spline")},
      {"StillBackColor", 0},
      {"StillDeleteTempFiles", true},
      {"StillContinueOnErrors", false},
      {"StillRecursiveDrop", false},
      {"StillOutFolder", QString()},
      {"StillsTextToRender", QString()},
      {"StillsFontColor", QColor(166, 202, 240).name()},
      {"StillsFontName", QStringLiteral("DejaVu Sans")},
      {"StillsFontSize", 22},
      {"StillsIsFontBold", true},
      {"StillsIsFontItalic", false},
      {"StillsIsFontUnderligne", false},
      {"StillsFontBackgroundColor", QString()},
      {"StillsHorizontalAlignment", QStringLiteral("thaRight")},
      {"StillsVerticalAlignment", QStringLiteral("tvaBottom")},
      {"StillsVerticalMargin", 20},
      {"StillsHorizontalMargin", 20},
      {"StillsTranparencyPrct", 25},
  });
}

// Sets every control from the store with m_reading on, so no control change reacts during the
// load. One SettingsChanged at the end then applies the dependencies and renders once.
void TPageMpegStills::ReadSettings() {
  if (!m_store) return;
  m_reading = true;
  auto b = [this](const char* key) { return m_store->GetBool(QLatin1String(key)); };
  auto n = [this](const char* key) { return m_store->GetInt(QLatin1String(key)); };
  auto s = [this](const char* key) { return m_store->GetString(QLatin1String(key)); };
  (s("StillType") == QLatin1String("StillVcd") ? m_vcd : m_svcd)->setChecked(true);
  m_hacked->setChecked(b("StillSvcdHacked"));
  (b("StillPal") ? m_pal : m_ntsc)->setChecked(true);
  (b("StillHigh") ? m_high : m_low)->setChecked(true);
  m_noMaximize->setChecked(b("StillNoMaximize"));
  m_overlap->setChecked(b("OverlapCaption"));
  m_quality->setValue(n("StillMpegQuality"));
  m_cropping->setValue(n("StillTvCropping"));
  m_antiFlicker->setValue(n("AntiFlickering"));
  m_applyCorrection->setChecked(b("StillApplyARCorrection"));
  (b("StillTvAspectRatio") ? m_43 : m_169)->setChecked(true);
  const QString filter = s("StillResizeFilter").toLower();
  // An unknown filter name falls back to Spline (id 2), and the name linear2 maps to Linear.
  int filterId = 2;
  for (int i = 0; i < 4; ++i)
    if (filter == QString::fromLatin1(kFilterKeys[i]).toLower()) filterId = i;
  if (filter == QLatin1String("linear2")) filterId = 1;
  m_filters->button(filterId)->setChecked(true);
  // The colour is stored as a 0xRRGGBB integer, and the alpha is forced to opaque after reading
  // it.
  m_back = QColor::fromRgb(static_cast<QRgb>(n("StillBackColor")));
  m_back.setAlpha(255);
  m_deleteTemp->setChecked(b("StillDeleteTempFiles"));
  m_continueOnErrors->setChecked(b("StillContinueOnErrors"));
  m_recursive->setChecked(b("StillRecursiveDrop"));
  const QString out = s("StillOutFolder");
  // The stored output folder is kept only if it is still an existing folder.
  m_outFolder->setText(QFileInfo(out).isDir() ? out : QString());
  m_caption->setText(s("StillsTextToRender"));
  const QColor text = QColor::fromString(s("StillsFontColor"));
  // An unreadable stored colour falls back to the default caption colour.
  m_text = text.isValid() ? text : QColor(166, 202, 240);
  m_font->setCurrentFont(QFont(s("StillsFontName")));
  // A stored size outside 6..99 is clamped into range before it reaches the spin box.
  m_fontSize->setValue(qBound(6, n("StillsFontSize"), 99));
  m_bold->setChecked(b("StillsIsFontBold"));
  m_italic->setChecked(b("StillsIsFontItalic"));
  m_underline->setChecked(b("StillsIsFontUnderligne"));
  // No background, or a colour the toolkit reads; anything else is no background.
  m_textBack = QColor::fromString(s("StillsFontBackgroundColor"));
  const QString h = s("StillsHorizontalAlignment").toLower();
  // Any unknown horizontal alignment falls back to Right.
  m_hAlign->setCurrentIndex(h == QLatin1String("thaleft")     ? 0
                            : h == QLatin1String("thamiddle") ? 1
                                                              : 2);
  m_vAlign->setCurrentIndex(s("StillsVerticalAlignment").toLower() == QLatin1String("tvatop") ? 0
                                                                                              : 1);
  m_marginV->setValue(n("StillsVerticalMargin"));
  m_marginH->setValue(n("StillsHorizontalMargin"));
  // The stored percentage is matched by item text: 25 gives "25 %", which is index 2, and a value
  // not in the list also falls back to index 2.
  const int transparency =
      m_transparency->findText(QString::number(n("StillsTranparencyPrct")) + QStringLiteral(" %"));
  m_transparency->setCurrentIndex(transparency >= 0 ? transparency : 2);
  m_reading = false;
  SettingsChanged();
}

void TPageMpegStills::WriteSettings() {
  if (!m_store) return;
  // Writes each control under the key that ReadSettings reads it back from.
  auto set = [this](const char* key, const QVariant& value) {
    m_store->SetValue(QLatin1String(key), value);
  };
  set("StillType", m_vcd->isChecked() ? QStringLiteral("StillVcd") : QStringLiteral("StillSvcd"));
  set("StillSvcdHacked", m_hacked->isChecked());
  set("StillPal", m_pal->isChecked());
  set("StillHigh", m_high->isChecked());
  set("StillNoMaximize", m_noMaximize->isChecked());
  set("OverlapCaption", m_overlap->isChecked());
  set("StillMpegQuality", m_quality->value());
  set("StillTvCropping", m_cropping->value());
  set("AntiFlickering", m_antiFlicker->value());
  set("StillApplyARCorrection", m_applyCorrection->isChecked());
  set("StillTvAspectRatio", m_43->isChecked());
  set("StillResizeFilter", QLatin1String(kFilterKeys[std::max(0, m_filters->checkedId())]));
  set("StillBackColor", static_cast<int>(m_back.rgb() & 0xFFFFFF));
  set("StillDeleteTempFiles", m_deleteTemp->isChecked());
  set("StillContinueOnErrors", m_continueOnErrors->isChecked());
  set("StillRecursiveDrop", m_recursive->isChecked());
  set("StillOutFolder", m_outFolder->text());
  set("StillsTextToRender", m_caption->text());
  set("StillsFontColor", m_text.name());
  set("StillsFontName", m_font->currentFont().family());
  set("StillsFontSize", m_fontSize->value());
  set("StillsIsFontBold", m_bold->isChecked());
  set("StillsIsFontItalic", m_italic->isChecked());
  set("StillsIsFontUnderligne", m_underline->isChecked());
  set("StillsFontBackgroundColor", m_textBack.isValid() ? m_textBack.name() : QString());
  // Indexed by the horizontal alignment index, so the names keep the Left, Middle, Right order of
  // the combo; an index of -1 is clamped to Left.
  const char* h[] = {"thaLeft", "thaMiddle", "thaRight"};
  set("StillsHorizontalAlignment", QLatin1String(h[std::max(0, m_hAlign->currentIndex())]));
  set("StillsVerticalAlignment",
      m_vAlign->currentIndex() == 0 ? QStringLiteral("tvaTop") : QStringLiteral("tvaBottom"));
  set("StillsVerticalMargin", m_marginV->value());
  set("StillsHorizontalMargin", m_marginH->value());
  set("StillsTranparencyPrct",
      m_transparency->currentText().section(QLatin1Char(' '), 0, 0).toInt());
}
