#pragma once

#include <memory>

#include "exec/CommandInterface.h"
#include "vcdimager/SaveVideoCD.h"

// Writes the VideoCD description file of an authoring run: a command without a process that
// generates the description from its snapshot, saves it to the snapshot's XmlFileName and
// reports like any other command. It completes within Launch.
class TCommandXml : public TCommandInterface {
  Q_OBJECT

 public:
  // The authoring run's description command: named, with its start message, reporting its
  // result.
  static TOptions AuthoringOptions(TLogSink sink, TCommandFinishedHandler finished = {});

  TCommandXml(QObject* owner, std::shared_ptr<TXmlGenerationInfo> info, TOptions options);

  void FilterLine(QString& line) override;
  void Launch(TCommandMemo* memo, TCompletionHandler completion) override;
  void Cancel() override;
  void Terminate() override;
  // Deletes the description file (after burning, the description is no longer needed).
  void AfterRun() override;
  void Release() override {}
  void OnSucceeded() override;

  TXmlGenerationInfo& Info() const { return *m_info; }

 private:
  void Fail(const QString& message);

  std::shared_ptr<TXmlGenerationInfo> m_info;
};
