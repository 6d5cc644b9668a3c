#pragma once

// A small command tree that shows the parser's rules apart from the
// program's own commands:
//
//   app                    runnable root
//     get (g, fetch)       runnable; --all/-a, --quiet (no shorthand)
//       item               runnable, takes no positional arguments
//     secret               hidden, runnable
//     need                 runnable, at least 2 positional arguments
//     topic                not runnable, no children: a help topic
//
// Every action appends "<command path>:<arg>,<arg>..." to `calls`.

#include <string>
#include <vector>

#include "cmdline/command.h"
#include "cmdline/flags.h"

namespace orvo::cmdline::testing {

struct SampleTree {
  Command root, get, item, secret, need, topic;
  std::vector<std::string> calls;

  SampleTree() {
    auto record = [this](Command& command, const std::vector<std::string>& args) {
      std::string call = CommandPath(command) + ":";
      for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i];
      calls.push_back(call);
    };
    root.use = "app";
    root.shortDescription = "Sample application";
    root.action = record;

    get.use = "get [what]";
    get.aliases = {"g", "fetch"};
    get.shortDescription = "Get things";
    get.longDescription = "Get fetches things.\nIt never changes them.  \n\n";
    get.action = record;
    AddBoolFlag(get.flags, "all", 'a', "all of them");
    AddBoolFlag(get.flags, "quiet", 0, "say less\nor nothing");

    item.use = "item";
    item.shortDescription = "One item";
    item.argRule = {ArgRule::Kind::NoArgs, 0};
    item.action = record;

    secret.use = "secret";
    secret.shortDescription = "Not for listing";
    secret.hidden = true;
    secret.action = record;

    need.use = "need";
    need.shortDescription = "Needs two";
    need.argRule = {ArgRule::Kind::MinimumArgs, 2};
    need.action = record;

    topic.use = "topic";
    topic.shortDescription = "About topics";

    AddChild(root, get);
    AddChild(get, item);
    AddChild(root, secret);
    AddChild(root, need);
    AddChild(root, topic);
  }
};

}  // namespace orvo::cmdline::testing
