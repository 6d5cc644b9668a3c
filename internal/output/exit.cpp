#include "internal/output/exit.h"

#include <cstdlib>

namespace orvo::output {
namespace {

ExitHandler& handlerSlot() {
  static ExitHandler handler = nullptr;
  return handler;
}

}  // namespace

void Exit(int status) {
  if (ExitHandler handler = handlerSlot()) handler(status);
  // A handler that returns is a bug in the handler; ending here keeps the
  // promise that nothing after the call runs.
  std::_Exit(status);
}

ExitHandler SetExitHandler(ExitHandler handler) {
  ExitHandler previous = handlerSlot();
  handlerSlot() = handler;
  return previous;
}

}  // namespace orvo::output
