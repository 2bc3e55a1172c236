#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "exec/CommandInterface.h"
#include "recording/CdrDaoSettings.h"

struct TRipParam;

// Ripping a disc: cdrdao reads it into an image beside the description (BASE.bin, BASE.toc
// and a cue sheet BASE.cue, BASE being the description's name without its extension), then
// vcdxrip takes that image apart. A rip that fails or is cancelled deletes the image too.
struct TDiscRipImage {
  QString Bin;
  QString Toc;
  QString Cue;
  QStringList Files() const { return {Bin, Toc, Cue}; }
};

TDiscRipImage DiscRipImage(const QString& xmlFile);

// The read (cancellable) and the rip, to run in this order with StopOnFailure; rip's Image
// and DeleteImageOnFailure are set here. Empty when the drive asked for is not chosen.
QList<TCommandInterface*> DiscRipCommands(const std::shared_ptr<TRipParam>& rip,
                                          std::shared_ptr<const TCdrDaoSettings> drives,
                                          bool fromWriter, TLogSink sink = {});
