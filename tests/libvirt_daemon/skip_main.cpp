// The test programs' main: exit status 77, which ctest counts as skipped,
// when every test skipped (no daemon can run here) and none failed, so that a
// skip is never reported as a pass and never hides a failure.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const auto& tests = *::testing::UnitTest::GetInstance();
  if (result == 0 && tests.test_to_run_count() > 0 && tests.skipped_test_count() == tests.test_to_run_count()) {
    return 77;
  }
  return result;
}
