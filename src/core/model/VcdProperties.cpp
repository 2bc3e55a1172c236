/*
 * Derives the volume ID and publisher ID that the description writes from the snapshot's fields.
 */
#include "model/VcdProperties.h"

QString TVcdProperties::EffectiveVolumeId() const {
  return VolumeId.isEmpty() ? QStringLiteral("VIDEOCD") : VolumeId;
}

QString TVcdProperties::PublisherId() const {
  QString id = MadeWithText.toUpper();
  id.replace(QLatin1Char(' '), QLatin1Char('_'));
  id.remove(QLatin1Char('.'));
  return id;
}
