/*
 * Tests the list parser against fixed texts and the system queries against the machine at hand.
 * Since that machine's processors are not known beforehand, the latter look at order and lower
 * bounds, not exact values.
 */
#include "platform/processors/cpu_topology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/processors/cpu.h"

namespace platform {
namespace {

TEST(CpuList, ReadsTheSystemsListFormat) {
  // An empty expected list covers both empty and refused text, which the parser reports alike.
  // "0-99999999" is well formed and fails only for its width.
  const struct {
    const char* text;
    std::vector<int> cpus;
  } cases[] = {
      {"0\n", {0}},
      {"0-3,8-11\n", {0, 1, 2, 3, 8, 9, 10, 11}},
      {"5,1-2", {1, 2, 5}},
      {"3,3", {3}},
      {"", {}},
      {"\n", {}},
      {"1-", {}},
      {"3-1", {}},
      {"x", {}},
      {"1,,2", {}},
      {"1,", {}},
      {"-1", {}},
      {"0-99999999", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_cpu_list(c.text), c.cpus) << '"' << c.text << '"';
  }
}

TEST(CpuTopology, NamesOnlyProcessorsThatExist) {
  const CpuTopology topology = read_cpu_topology();
  ASSERT_FALSE(topology.allowed.empty());
  EXPECT_TRUE(std::is_sorted(topology.allowed.begin(), topology.allowed.end()));
  // Runs zero times when the system names no groups, which is a valid answer.
  for (const CacheGroup& group : topology.groups) {
    EXPECT_FALSE(group.cpus.empty());
    EXPECT_TRUE(std::is_sorted(group.cpus.begin(), group.cpus.end()));
    EXPECT_GE(group.level, 0);
  }
}

TEST(CpuTopology, ThreadsTellHowLongTheyWaited) {
  // A wait of zero passes too; only an unanswered query fails.
  EXPECT_TRUE(ThreadHandle::current().waiting_time().has_value());
}

TEST(UsableCpuCount, IsAtLeastOne) { EXPECT_GE(usable_cpu_count(), 1); }

}  // namespace
}  // namespace platform
