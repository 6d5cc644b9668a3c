/*
 * Passes the command line to Execute and returns 0 once it returns.
 */
#include "cmd/cli.h"

int main(int argc, char** argv) {
  orvo::cmd::Execute(argc, argv);
  return 0;
}
