#pragma once
// OR-Library location instances as request items: p-median graphs (pmed*),
// capacitated warehouse location (cap*) and set covering (scp*). Read from the
// reference instances at run time ($CARVANTA_INSTANCES).
#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"

namespace e2e {

// $CARVANTA_INSTANCES, or none when it is not set.
std::optional<std::filesystem::path> instancesFolder();

// "n edges p", then "i j cost" lines of an undirected graph; the matrix is the
// shortest-path distances (a later duplicate edge replaces an earlier one).
// Gives {"varCosts", "p"} of a pmedian or pcentre item.
base::Json pmedInstance(const std::filesystem::path& file);

// "m n", m lines "capacity fixedCost", then per customer its demand and the m
// costs of serving all of it from each warehouse. Gives {"varCosts" (per unit:
// divided by the demand), "fixedCosts", "supplies", "demands"} of a wlp item.
base::Json capInstance(const std::filesystem::path& file);

// "m n", the n column costs, then per row the number of its covering columns
// and their 1-based numbers. Sources are the columns, destinations the rows:
// {"distances" (0 where the column covers the row, else 1), "fixedCosts"}.
base::Json scpInstance(const std::filesystem::path& file);

// The best-known value of an instance in its folder's BKS.tsv.
double bestKnown(const std::filesystem::path& folder, const std::string& instance);

}  // namespace e2e
