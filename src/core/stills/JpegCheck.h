#pragma once

#include <QIODevice>
#include <QString>

// Whether a JPEG file holds all of its picture. The picture library decodes a file cut short
// (a copy that stopped, a card pulled out) without a word, painting what is missing grey;
// this walks the file's segments and scans to its end marker.
enum class TJpegCompleteness {
  NotJpeg,   // no JPEG start marker: nothing is said about the file
  Complete,  // the segments lead to the end marker
  Damaged,   // the file ends before the end marker, or a segment is not where one must be
};

TJpegCompleteness CheckJpeg(QIODevice* device);
TJpegCompleteness CheckJpeg(const QString& path);
