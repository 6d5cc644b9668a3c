// The list table fitted to the terminal on standard input.
#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/list_screens.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using list::Rule;

const char* const kBar = " Virtual machines  Total: 2  Run: 1 \n\n";

RunResult listAt(int columns) {
  RunOptions options;
  options.args = {"list"};
  options.stdinColumns = columns;
  return RunProcess(options);
}

// The table part of the screen for each worked width.
const std::map<int, std::string>& workedTables() {
  static const std::map<int, std::string> tables = {
      {100, list::kPlainScreen.substr(std::string(kBar).size())},
      {99, "Status              Name                vCPU                Memory              Datastore          \n" +
               Rule(99) +
               "\n"
               "Creating            Velmora VM          8                   8                   datastore          \n"
               "Running             Velmora VM2         18                  8                   datastore2         \n"},
      {80, "Status          Name            vCPU            Memory          Datastore       \n" + Rule(80) +
               "\n"
               "Creating        Velmora VM      8               8               datastore       \n"
               "Running         Velmora VM2     18              8               datastore2      \n"},
      {49, list::kPlainScreen.substr(std::string(kBar).size())},
      {48, "Status    Name         vCPU  Memor  Datastore   \n" + Rule(48) +
               "\n"
               "Creating  Velmora VM   8     8      datastore   \n"
               "Running   Velmora VM2  18    8      datastore2  \n"},
      {40, "Status   Name        v  Me  Datastore   \n" + Rule(40) +
               "\n"
               "Creatin  Velmora VM  8  8   datastore   \n"
               "g                                       \n"
               "Running  Velmora     1  8   datastore2  \n"
               "         VM2         8                  \n"},
      {5, "……………\n" + Rule(5) + "\nCV88d\nRV18d\n"},  // five "…" (U+2026)
      {3, "   \n" + Rule(3) + "\nCre\nRun\n"},
  };
  return tables;
}

TEST(ListFitting, WorkedWidths) {
  for (const auto& [columns, table] : workedTables()) {
    RunResult r = listAt(columns);
    EXPECT_EQ(r.out, kBar + table) << columns << " columns";
    EXPECT_EQ(r.status, 0);
  }
}

TEST(ListFitting, EveryWidthFrom1To120) {
  int previousLines = 0;
  for (int columns = 1; columns <= 120; ++columns) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    RunResult r = listAt(columns);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.err, "");
    // The summary bar is never fitted or cut.
    ASSERT_EQ(r.out.substr(0, std::string(kBar).size()), kBar);
    std::vector<std::string> table = list::Lines(r.out.substr(std::string(kBar).size()));
    ASSERT_GE(table.size(), 4u);

    // Every line exactly as wide as the terminal below 100 columns, and at
    // the natural 49 cells from 100 on; the rule spans it all.
    const int width = columns < 100 ? columns : 49;
    for (const std::string& line : table) EXPECT_EQ(list::Cells(line), width) << line;
    EXPECT_EQ(table[1], Rule(width));

    // Wide enough for the natural layout: nothing wraps. Below 9 columns no
    // cell has room to wrap in, so each row stays one line, cut.
    const int lines = static_cast<int>(table.size());
    if (columns >= 43 || columns <= 8) {
      EXPECT_EQ(lines, 4);
    }
    // A wider terminal never needs more lines.
    if (columns > 9) {
      EXPECT_LE(lines, previousLines);
    }
    previousLines = lines;

    if (columns >= 49) {
      EXPECT_EQ(table[2].substr(0, 10), "Creating  ");
      EXPECT_NE(table[3].find("Velmora VM2"), std::string::npos);
      EXPECT_NE(table[3].find("datastore2"), std::string::npos);
    }
    if (auto worked = workedTables().find(columns); worked != workedTables().end()) {
      EXPECT_EQ(r.out, kBar + worked->second);
    }
  }
}

}  // namespace
}  // namespace orvo::e2e
