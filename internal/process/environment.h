#pragma once

namespace orvo::process {

// The process environment, as execve takes it.
char** Environment();

}  // namespace orvo::process
