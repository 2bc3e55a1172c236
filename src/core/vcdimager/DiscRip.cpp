/*
 * Builds a disc rip from two commands: a cdrdao read into an image beside the description, then
 * vcdxrip on that image. DiscRipImage derives the image paths from the description's path.
 * DiscRipCommands fills the read's settings and also changes the rip parameter it is given.
 */
#include "vcdimager/DiscRip.h"

#include <QFileInfo>

#include "recording/CommandsCd.h"
#include "vcdimager/CommandVcdXRip.h"

TDiscRipImage DiscRipImage(const QString& xmlFile) {
  const QFileInfo xml(xmlFile);
  // For example, /x/disc.v1.xml gives /x/disc.v1.bin, /x/disc.v1.toc and /x/disc.v1.cue.
  const QString base = xml.absolutePath() + QLatin1Char('/') + xml.completeBaseName();
  return {base + QStringLiteral(".bin"), base + QStringLiteral(".toc"),
          base + QStringLiteral(".cue")};
}

QList<TCommandInterface*> DiscRipCommands(const std::shared_ptr<TRipParam>& rip,
                                          std::shared_ptr<const TCdrDaoSettings> drives,
                                          bool fromWriter, TLogSink sink) {
  // When the list comes back empty, rip is left unchanged.
  if (!rip || !drives || (fromWriter ? drives->WriterDevice : drives->ReaderDevice).isEmpty())
    return {};
  const TDiscRipImage image = DiscRipImage(rip->XmlFile);
  auto read = std::make_shared<TCdReadInfo>();
  read->FromWriter = fromWriter;
  // A 2336-byte rip reads the disc with NoRaw.
  read->NoRaw = rip->Sector2336;
  read->DataFile = image.Bin;
  read->TocFile = image.Toc;
  read->CueFile = image.Cue;
  // The rip then reads the .bin, and its own failure or cancel deletes the image it was given.
  rip->Image = image.Bin;
  rip->DeleteImageOnFailure = true;
  // Both commands are created without an owner and returned in run order, read first.
  return {new TCommandCdRead(nullptr, read, std::move(drives), TCommandCdRead::ReadOptions(sink)),
          new TCommandVcdXRip(nullptr, rip, TCommandVcdXRip::RipOptions(rip->XmlFile, sink))};
}
