#include "cmd/list.h"

#include <variant>

#include "internal/output/exit.h"
#include "internal/service/vm.h"
#include "internal/views/progress.h"
#include "internal/views/vm.h"

namespace orvo::cmd {
namespace {

// Positional arguments are accepted and ignored: `list a b` is `list`.
void listAction(cmdline::Command&, const std::vector<std::string>&) {
  // While far hosts answer, a line on standard error counts them; it is gone
  // before anything else is written, before a signal ends the run or stops
  // it (and back once it goes on), and fitted again when the terminal is
  // resized.
  views::Progress progress;
  process::RunHooks hooks;
  hooks.progress = [&progress](std::size_t ended, std::size_t total) { views::ShowProgress(progress, ended, total); };
  hooks.beforeSignalEnd = [&progress] { views::EraseProgress(progress); };
  hooks.beforeStop = [&progress] { views::EraseProgress(progress); };
  hooks.resized = [&progress] { views::RefitProgress(progress); };
  const std::variant<service::Sources, entity::DeadlineRefusal> read = service::SourcesFromEnvironment();
  // A setting it cannot take ends the run before any host is asked, with
  // the status of a command-line error.
  if (const auto* refusal = std::get_if<entity::DeadlineRefusal>(&read)) {
    views::ShowDeadlineRefusal(*refusal);
    output::Exit(2);
  }
  const service::Sources& sources = std::get<service::Sources>(read);
  const entity::MachineList machines = service::VMService().List(sources, hooks);
  views::EraseProgress(progress);
  views::ListMachines(machines, service::IsSample(sources) ? views::Layout::Sample : views::Layout::RealMachines);
  // Some machines could not be listed: the screen is shown, and the run
  // still fails, so that a script learns the list is incomplete.
  if (entity::AnyFailure(machines)) output::Exit(1);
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
