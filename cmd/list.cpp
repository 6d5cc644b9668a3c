#include "cmd/list.h"

#include "internal/service/vm.h"
#include "internal/views/vm.h"

namespace orvo::cmd {
namespace {

// Positional arguments are accepted and ignored: `list a b` is `list`.
void listAction(cmdline::Command&, const std::vector<std::string>&) { views::List(service::VMService().List()); }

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
