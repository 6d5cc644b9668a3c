// What is kept of a flood: the first half of the limit from its start, the
// rest from its end, whatever the sizes of the pieces it came in.
#include "internal/process/head_and_tail.h"

#include <gtest/gtest.h>

namespace orvo::process {
namespace {

TEST(HeadAndTailTest, KeepsTheStartAndTheEndOfAnySplitOfTheStream) {
  std::string stream;
  for (int i = 0; stream.size() < 500; ++i) stream += std::to_string(i) + ",";
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{21}, std::size_t{64}, std::size_t{600}}) {
    // Pieces of one byte, of a few bytes (so the ring wraps), and larger
    // than the ring (so it is refilled at once).
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
      HeadAndTail kept;
      kept.limit = limit;
      for (std::size_t at = 0; at < stream.size(); at += piece)
        Append(kept, std::string_view(stream).substr(at, piece));
      std::string first;
      std::string last = "stale";
      std::size_t dropped = 99;
      Split(kept, first, last, dropped);
      const std::string what = "limit " + std::to_string(limit) + ", pieces of " + std::to_string(piece);
      if (stream.size() <= limit) {
        EXPECT_EQ(first, stream) << what;
        EXPECT_EQ(last, "") << what;
        EXPECT_EQ(dropped, 0u) << what;
      } else {
        EXPECT_EQ(first, stream.substr(0, limit / 2)) << what;
        EXPECT_EQ(last, stream.substr(stream.size() - (limit - limit / 2))) << what;
        EXPECT_EQ(dropped, stream.size() - limit) << what;
      }
    }
  }
}

}  // namespace
}  // namespace orvo::process
