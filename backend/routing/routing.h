#pragma once
// The routing engine's public surface: include this one header.
#include "routing/assignment.h"
#include "routing/constraint_solver.h"
#include "routing/errors.h"
#include "routing/index_manager.h"
#include "routing/routing_dimension.h"
#include "routing/routing_model.h"
#include "routing/search_parameters.h"
#include "routing/variables.h"
