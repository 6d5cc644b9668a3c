#pragma once

#include <memory>

#include "cmdline/command.h"

namespace orvo::cmd {

// The `list` command record (alias `l`).
std::unique_ptr<cmdline::Command> list();

}  // namespace orvo::cmd
