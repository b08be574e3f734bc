#pragma once
// The routing engine's public surface: include this one header.
#include "routing/assignment.h"
#include "routing/constraintSolver.h"
#include "routing/errors.h"
#include "routing/indexManager.h"
#include "routing/routingDimension.h"
#include "routing/routingModel.h"
#include "routing/searchParameters.h"
#include "routing/variables.h"
