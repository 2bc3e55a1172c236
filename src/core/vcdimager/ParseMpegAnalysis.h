#pragma once

#include <QStringList>

class TMpegFile;

// Reads the analysis lines of vcdxminfo (one XML element per line, with the tool's messages
// as log lines) into an MPEG item. Each line is rewritten for the log: indented by its depth in
// the analysis, or emptied when it is noise (harmless padding or bad-packet reports, user-data
// chatter, repeats of the same complaint beyond the tenth). The item is marked analysed at the
// end of the "mpeg-info" element; a truncated analysis leaves it not analysed.
void ParseMpegAnalysis(QStringList& lines, TMpegFile& item);

// The analysis of an item as the tools page and corvida-cli show it: the summary line, an empty
// line, one line per video stream and per audio stream, an empty line, the fingerprint and the
// size. Empty when the item is not analysed.
QStringList AnalysisSummaryLines(const TMpegFile& item);
