#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QStringList>
#include <memory>

#include "exec/CommandsManager.h"
#include "pages/CorvidaFormTabbed.h"
#include "pages/PageTools.h"
#include "stills/StillTransform.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// "Mpeg Stills": ordinary pictures become MPEG stills for VCD and SVCD menus and slide shows.
// One picture is previewed live (rendered on a worker thread, so that dragging a slider never
// stalls the window); one picture, several or a folder are encoded in one run whose encodes
// run side by side; the stills made can be added to the project's list in one click.
class TPageMpegStills : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  explicit TPageMpegStills(TToolsHost host, QWidget* parent = nullptr);
  ~TPageMpegStills() override;

  QString TabCaption() const override { return QStringLiteral("Mpeg Stills"); }
  void PageShow() override;
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void SetPageEnabled(bool enabled) override;

  // The transform the controls describe.
  TTransformInfo TransformInfo() const;
  // Shows a picture (read on a worker thread) and previews it.
  void LoadPicture(const QString& path);
  // Encodes the pictures as one run; single: one picture chosen by the user (its checks show
  // boxes), otherwise a batch (names that are not pictures are left out silently).
  void Generate(const QStringList& pictures, bool single);
  // The stills made by the last run.
  const QStringList& MadeStills() const { return m_made; }
  // The latest preview (display proportions), for tests and the full-size window.
  const QImage& Preview() const { return m_preview; }
  // Whether a preview is being rendered or waits to be.
  bool PreviewPending() const;

 signals:
  // "Add to project": the stills of the last run, for the project's list.
  void AddStillsRequested(const QStringList& stills);
  void PreviewRendered();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void SettingsChanged();
  void RequestPreview();
  void PreviewDone();
  void ShowViewers();
  void ChooseFiles();
  void ChooseFolder();
  void BrowseInput();
  void BrowseOutput();
  void RunEnded(bool allSucceeded);
  QStringList ExpandDropped(const QStringList& names) const;

  TToolsHost m_host;
  // Controls (object names are the language files' control names).
  QRadioButton *m_vcd, *m_svcd, *m_pal, *m_ntsc, *m_high, *m_low, *m_43, *m_169;
  QCheckBox *m_hacked, *m_applyCorrection, *m_noMaximize, *m_overlap, *m_deleteTemp,
      *m_continueOnErrors, *m_recursive, *m_bold, *m_italic, *m_underline;
  QSlider *m_cropping, *m_antiFlicker, *m_quality;
  QLabel *m_croppingLabel, *m_antiFlickerLabel, *m_qualityLabel, *m_finalSize, *m_bestSize;
  QButtonGroup* m_filters;
  QPushButton *m_backColor, *m_textColor, *m_textBackColor, *m_generate, *m_files, *m_folder,
      *m_reset, *m_addToProject;
  QLineEdit *m_caption, *m_inName, *m_outName, *m_outFolder;
  QFontComboBox* m_font;
  QSpinBox *m_fontSize, *m_marginV, *m_marginH;
  QComboBox *m_hAlign, *m_vAlign, *m_transparency;
  QLabel *m_inViewer, *m_outViewer;
  QLabel* m_captionNote;
  QColor m_back = Qt::black;
  QColor m_text = QColor(166, 202, 240);
  QColor m_textBack;  // invalid: no box behind the caption
  QAction* m_noTextBack;

  // The picture shown and its preview.
  QString m_picture;
  QImage m_source;  // reduced for the preview
  QImage m_preview;
  struct TRender;
  std::shared_ptr<TRender> m_render;
  QFutureWatcher<void>* m_renderWatcher = nullptr;
  bool m_renderAgain = false;
  bool m_loading = false;
  bool m_reading = false;

  // The run.
  QStringList m_jobLines;
  QStringList m_made;
  QString m_savedOutFolder;
};
