// The program built with an allocator that fails where the test says: each
// point of a run where memory can run out ends it cleanly, on any thread.

#include <charconv>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "test_support.h"

namespace {

using e2e_support::contains;
using e2e_support::digest_of;
using e2e_support::usual;
using test_support::directory_entries;
using test_support::read_file;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::TempDir;

const std::string failing_program = VISOR_GCODE_FAILING_ALLOCATION_EXE;
const std::string known_digest = test_support::known_file().sha256;

// How many allocations a whole run makes; it varies a little with the
// placement watcher's periods.
unsigned long allocations_of_a_run() {
  TempDir dir;
  std::string errors;
  int status = run_shell(dir.path(),
                         "VISOR_COUNT_ALLOCATIONS=1 " + shell_quote(failing_program) + usual,
                         &errors);
  EXPECT_EQ(status, 0) << errors;
  std::size_t at = errors.rfind("allocations=");
  unsigned long count = 0;
  if (at != std::string::npos) {
    const char* from = errors.data() + at + 12;
    std::from_chars(from, errors.data() + errors.size(), count);
  }
  return count;
}

TEST(OutOfMemory, EveryFailedAllocationEndsTheRunCleanly) {
  if (failing_program.empty())
    GTEST_SKIP() << "the sanitizers bring their own allocator, and Windows has none to replace";
  if (VISOR_GCODE_EMULATED) GTEST_SKIP() << "runs of the whole program are too slow emulated";
  const unsigned long total = allocations_of_a_run();
  ASSERT_GT(total, 100u);
  // Every allocation of the start (before main, the options, the file, the
  // channel, the threads and their placement), then points through the run
  // and its end (the summary, the messages).
  std::set<unsigned long> points;
  for (unsigned long n = 1; n <= 60; ++n) points.insert(n);
  for (int step = 1; step <= 12; ++step) points.insert(total * step / 13);
  for (unsigned long back = 0; back < 4; ++back) points.insert(total - back);

  bool out_of_memory_seen = false;
  for (unsigned long n : points) {
    for (const char* mode : {"", "+"}) {
      SCOPED_TRACE(testing::Message() << "allocation " << n << mode << " of " << total);
      TempDir dir;
      run_shell(dir.path(), "printf previous >rodeza0.g");
      std::string errors;
      int status = run_shell(dir.path(),
                             "LC_ALL=C.UTF-8 VISOR_FAIL_ALLOCATION=" + std::to_string(n) + mode +
                                 " " + shell_quote(failing_program) + usual,
                             &errors);
      // The count varies: a point near the end may come after the last
      // allocation of this run.
      if (status == 0) {
        EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_digest);
      } else {
        ASSERT_EQ(status, 1) << errors;
        const bool out_of_memory = contains(errors, "visor-gcode: m\u00e9moire insuffisante");
        out_of_memory_seen |= out_of_memory;
        EXPECT_TRUE(out_of_memory || contains(errors, "visor-gcode: Cannot create thread."))
            << errors;
        EXPECT_FALSE(contains(errors, "terminate")) << errors;
        // Memory may run out once the file is in place, for the summary or
        // the closing line; never is a part of it left.
        if (read_file(dir.file("rodeza0.g")) != "previous") {
          EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_digest);
        }
      }
      EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
    }
  }
  EXPECT_TRUE(out_of_memory_seen);
}

}  // namespace
