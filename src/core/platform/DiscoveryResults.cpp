// The discovery results live apart from the discovery itself, so that the layers below
// start-up read them without depending on it.
#include "platform/DiscoveryResults.h"

const TToolDiscovery& Discovery() { return DiscoveryForStartup(); }

TToolDiscovery& DiscoveryForStartup() {
  static TToolDiscovery results;
  return results;
}
