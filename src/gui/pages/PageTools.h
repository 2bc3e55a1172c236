#pragma once

#include <functional>
#include <memory>

#include "exec/CommandInterface.h"
#include "exec/CommandsManager.h"
#include "pages/CorvidaFormTabbed.h"
#include "recording/CdrDaoSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// What the tools pages need from the window: the command manager their runs go to, the log
// that receives the commands' lines, the log page, and the "Command Lines" memo.
struct TToolsHost {
  TCommandsManager* Manager = nullptr;
  TLogSink LogSink;
  std::function<void()> ShowLog;
  TCommandMemo* CommandLines = nullptr;
};

// Shared by the tools pages: the file boxes' checks and the host.
class TPageToolsBase : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  explicit TPageToolsBase(TToolsHost host, QWidget* parent = nullptr);

  // The input-file check: a full path (quotes around it taken off) of an existing file with one
  // of the extensions; the normalised full name, or empty when refused (its box was shown).
  static QString CheckInputFile(const QString& name, const QStringList& extensions);
  // The output-name check: a full path in an existing folder, the extension added when
  // missing; empty when refused (its box was shown).
  static QString CheckOutputFile(const QString& name, const QString& extension);
  // Existing files among a run's outputs are replaced only when the user confirms it, asked
  // before anything runs.
  static bool ConfirmOutputs(const QStringList& files);
  // Whether the VCDImager tools were found at start-up.
  static bool ImagerFound();

  void SetPageEnabled(bool enabled) override;

 protected:
  bool Running() const;
  QLineEdit* FileBox(const char* name);
  QPushButton* Button(const char* name, const QString& caption);
  QCheckBox* CheckBox(const char* name, const QString& caption);
  struct TToolRun {
    QString Name;
    TRunSound FailureSound = TRunSound::None;
    TRunSound SuccessSound = TRunSound::None;
    bool ShowLog = false;
    std::function<void(bool ok)> Done;
  };
  // Runs one command alone on the host's manager.
  void RunCommand(TCommandInterface* command, TToolRun run);
  // Runs the commands one after the other; the first failure ends the run.
  void RunCommands(const QList<TCommandInterface*>& commands, TToolRun run);
  virtual void RefreshEnabled() = 0;

  TToolsHost m_host;
};

// "(S)VCD Build/Rip": builds an image from a VideoCD description, and takes a VideoCD image
// apart into a description and its files (then offers to open that description as a project).
class TPageToolsBuildRip : public TPageToolsBase {
  Q_OBJECT

 public:
  explicit TPageToolsBuildRip(TToolsHost host, QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("(S)VCD Build/Rip"); }
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // The buttons' work, callable without a click.
  void ExecuteXml();
  void Rip();

  // The writer's and the reader's options as the settings pages hold them (a device is empty
  // while that drive is not chosen); a disc is ripped only with drives.
  std::function<std::shared_ptr<TCdrDaoSettings>()> Drives;
  // The start-up scan found drives (or not): with drives the stored rip source applies.
  void SetDevicesFound(bool found);
  // The writer or the reader chosen in the settings changed.
  void DrivesChanged() { RefreshEnabled(); }

 signals:
  // A rip wrote its description.
  void DescriptionRipped(const QString& xmlFile);
  // The user chose to open a ripped description as a project.
  void OpenDescriptionRequested(const QString& xmlFile);

 protected:
  void RefreshEnabled() override;

 private:
  std::shared_ptr<TCdrDaoSettings> DrivesOrNothing() const;
  void ImageTypeChanged();
  void BrowseXml();
  void BrowseImage();
  void BrowseRipImage();
  void BrowseRipXml();

  QLineEdit* m_xmlFile;
  QLineEdit* m_imageFile;
  QPushButton* m_imageButton;
  QCheckBox* m_build2336;
  QComboBox* m_imageType;
  QPushButton* m_execute;
  QRadioButton* m_fromReader;
  QRadioButton* m_fromWriter;
  QRadioButton* m_fromImage;
  bool m_devicesFound = false;
  QLineEdit* m_ripImage;
  QPushButton* m_ripImageButton;
  QLineEdit* m_ripXml;
  QCheckBox* m_xmlOnly;
  QCheckBox* m_noSequences;
  QCheckBox* m_noSegments;
  QCheckBox* m_noFiles;
  QCheckBox* m_rip2336;
  QCheckBox* m_noExtPsd;
  QPushButton* m_rip;
};

// "MPEG Tools": the analysis of one MPEG file, and the conversion of a CD-XA ".dat" track into
// an MPEG file.
class TPageToolsMpeg : public TPageToolsBase {
  Q_OBJECT

 public:
  explicit TPageToolsMpeg(TToolsHost host, QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("MPEG Tools"); }

  void Analyse();
  void Convert();
  // Starts the analysis of a file (the toolbar's "Analyse MPEG" after its file dialog).
  void AnalyseFile(const QString& file);
  // The file dialog of "MPEG file", then the analysis of the file chosen.
  void BrowseAndAnalyse();

  QString InformationText() const;
  QString WarningsText() const;

 protected:
  void RefreshEnabled() override;

 private:
  void ClearBoxes();
  QString BrowseMpeg();

  QLineEdit* m_mpegFile;
  QPushButton* m_analyse;
  QCheckBox* m_relaxedAps;
  QPlainTextEdit* m_info;
  QLabel* m_warningsLabel;
  QPlainTextEdit* m_warnings;
  QLineEdit* m_datFile;
  QLineEdit* m_mpgOutput;
  QPushButton* m_convert;
};
