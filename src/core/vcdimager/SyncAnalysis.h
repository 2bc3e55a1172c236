#pragma once

#include <QString>
#include <functional>

#include "exec/CommandInterface.h"

class TMpegFile;

// Analyses the file of an existing item and fills it, waiting for the result (the analysis
// cache makes this immediate for files seen before; otherwise vcdxminfo runs while the event
// loop turns). Used where an item must be analysed before the next step, such as restoring
// the items of a project in order. False with the refusal text when the file is refused.
// `interrupted`, asked every tenth of a second while the tool runs, stops the analysis (the
// tool is ended) when it says so: false then, with the refusal "interrupted".
bool AnalyseSynchronously(TMpegFile& item, bool relaxedAps, QString& refusal, TLogSink sink = {},
                          const std::function<bool()>& interrupted = {});
