#pragma once

#include <QString>

// What start-up found out about the outside tools. Written once on the main thread while
// the program starts, before any window exists, and read-only afterwards.
struct TToolDiscovery {
  // Folders of the tools, with a trailing "/"; empty when the tool is not usable, so that a
  // non-empty folder tells that a tool is available.
  QString ImagerFolder;
  QString AltImagerFolder;  // the alternative builder is a Windows build: always empty
  QString CdrdaoFolder;
  QString CdrdaoSptiFolder;  // no separate SPTI build on Linux: always empty
  QString MjpegFolder;
  QString ExtraFolder;  // stock videos (data folder)
  QString CdiFolder;    // CD-i application (data folder)

  // Full paths of the tools, empty when not usable.
  QString VcdxBuild;
  QString VcdxMinfo;
  QString VcdxRip;
  QString Cdxa2Mpeg;
  QString Cdrdao;
  QString Mplex;
  QString Jpeg2Yuv;
  QString Mpeg2Enc;

  // 0 = no usable VCDImager, 1 = the standard tools of an accepted version.
  int ImagerVariant = 0;
  QString ImagerVersionText = QStringLiteral("No GNU VCDImager");  // e.g. "VCDImager 2.0.1"
  QString AltImagerVersion;
  // 0 = no cdrdao, 2 = cdrdao of an accepted version.
  int CdrdaoKind = 0;
  // cdrdao found with an accepted version (the drive access is checked by the recording).
  bool BurningEnabled = false;
  int AccessLayer = 0;
  QString CdrdaoVersionText = QStringLiteral("No CDRDAO");  // e.g. "Cdrdao 1.2.4"
  // 0 none; 1 "1.6.0-beta1"; 2 "1.6.0-rc2"; 3 "1.6.1"; 4 any other 1.6 version; 5 any 2.x.
  int MjpegFlavour = 0;
  QString MjpegVersionText = QStringLiteral("No Mplex");  // e.g. "2.1.0"
  bool MjpegAvailable = false;
  bool MediaPlayerAvailable = false;
  int WindowsClass = 7;  // "anything else": there is no Windows version here
};

const TToolDiscovery& Discovery();
// Only start-up writes the results.
TToolDiscovery& DiscoveryForStartup();
