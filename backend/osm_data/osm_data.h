#pragma once
// The public names of the web-service client. The rest of the backend uses
// Config, Matrix, Routing, Geocoding, OsmException and readConf.
#include "osm_data/config.h"     // Config, defaultOptFile, defaultLogFile
#include "osm_data/exception.h"  // OsmException
#include "osm_data/geocoding.h"  // Geocoding, addressScore, extraWords, orderHits
#include "osm_data/logging.h"    // Logging
#include "osm_data/matrix.h"     // Matrix
#include "osm_data/routing.h"    // Routing, shiftCandidates, ORS_ROUTE_NOT_FOUND, SHIFT_RADII, SHIFT_DIRECTIONS
#include "osm_data/scheduler.h"  // Scheduler
#include "osm_data/tools.h"      // the checks, transformCoords, dumpConf, readConf, dumpFile
