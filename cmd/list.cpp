#include "cmd/list.h"

namespace orvo::cmd {
namespace {

void listAction(cmdline::Command&, const std::vector<std::string>&) {
  // The machine list is drawn here once the view joins the program.
}

}  // namespace

std::unique_ptr<cmdline::Command> list() {
  auto command = std::make_unique<cmdline::Command>();
  command->use = "list";
  command->aliases = {"l"};
  command->shortDescription = "Вывод списка";
  command->action = listAction;
  return command;
}

}  // namespace orvo::cmd
