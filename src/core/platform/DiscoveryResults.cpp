// The discovery results live apart from the discovery itself, so that a program that only
// reads them (corvida-cli) does not link the media library the discovery probes.
#include "platform/ToolDiscovery.h"

const TToolDiscovery& Discovery() { return DiscoveryForStartup(); }

TToolDiscovery& DiscoveryForStartup() {
  static TToolDiscovery results;
  return results;
}
