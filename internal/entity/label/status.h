#pragma once

#include <string>

#include "internal/entity/vm.h"

namespace orvo::entity {

// The display label of a state, coloured for standard output (bare text when
// standard output takes no colour; never coloured for an unnamed value).
std::string String(VMStatus status);

}  // namespace orvo::entity
