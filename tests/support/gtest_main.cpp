// The main of every GoogleTest program. A run in which a test was skipped
// (GTEST_SKIP) and none failed ends with 77, which CTest shows as a skip
// (SKIP_RETURN_CODE, set by prismadel_add_gtest) instead of a pass.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  if (failed == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
  return failed;
}
