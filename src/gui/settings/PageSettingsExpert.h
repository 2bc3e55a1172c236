#pragma once

#include "settings/SettingsPage.h"

class QCheckBox;

// "Expert": what a successful burn deletes, and the comments of the generated XML. The delete
// boxes count only in expert mode (outside it a real burn always deletes its files); the
// comments box counts in every mode.
class TPageSettingsExpert : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSettingsExpert(QWidget* parent = nullptr);

  QString TabCaption() const override { return QStringLiteral("Options for experts"); }
  QString NodeCaption() const override { return QStringLiteral("Expert"); }
  QString TitleKey() const override { return QStringLiteral("LabelSettingsExpertTitle"); }
  bool PresentInTree(const TSettingsTreeFlags& flags) const override { return flags.ExpertMode; }

  void ReadSettings() override;

  QCheckBox* EraseImages() const { return m_erase; }
  QCheckBox* EraseXml() const { return m_eraseXml; }
  QCheckBox* XmlComments() const { return m_comments; }

 private:
  void RefreshComments();

  QCheckBox* m_erase;
  QCheckBox* m_eraseXml;
  QCheckBox* m_comments;
};
