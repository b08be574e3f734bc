#pragma once
// The modelling-language client: everything a model class needs of it.
//
// The session (Modra), the model data (ModraSet, ModraParameter), the
// exception (ModraException), the status constants (ModraDefs), the program
// look-up and probe, the text checks and the process-tree stop (ModraTools),
// the messages (ModraMsg, ModraMessages), the solution objects (ModraSolElement,
// ModraSolution, ModraSolutions), the report (ModraSolutionReport) and the run
// arguments (ModraArgs).
#include "pyModra/Modra.h"
#include "pyModra/ModraArgs.h"
#include "pyModra/ModraDefs.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraMsg.h"
#include "pyModra/ModraParameter.h"
#include "pyModra/ModraSet.h"
#include "pyModra/ModraSolution.h"
#include "pyModra/ModraSolutionReport.h"
#include "pyModra/ModraTools.h"
#include "pyModra/modraProgram.h"
