#pragma once
// The web-service client of the map-data services on top of the package
// osm_data: each call creates its own loader (Matrix, Routing, Geocoding), which
// reads the web-service configuration that the host dumped at its start.
#include <memory>
#include <string>

#include "carvantaCore/geo/osmClient.h"

namespace carvantaCore {

// The client for processMatrixService().setOsmClient(...), in the host and in
// every solver process.
std::shared_ptr<OsmClient> osmDataClient();

// The host's start-up with a web-service configuration file (its --osmConfig):
// reads and checks the file, checks the first server of each kind, writes the
// dump that every loader reads, and keeps nothing. optFile empty: nothing is done.
// A failure (osm_data::OsmException) fails the start.
void buildOsmConfiguration(const std::string& optFile, const std::string& logFile);

}  // namespace carvantaCore
