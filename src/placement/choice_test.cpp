#include "placement/choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "placement/paired_thread.h"
#include "placement/report.h"
#include "platform/processors/cpu_topology.h"

namespace placement {
namespace {

using platform::CacheGroup;
using platform::CpuTopology;
using platform::read_cpu_topology;
using platform::set_current_thread_cpus;

constexpr double not_measured = std::numeric_limits<double>::infinity();

std::vector<int> range(int first, int last) {
  std::vector<int> cpus;
  for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
  return cpus;
}

// Answers from a table; records what it was asked.
class TableProbe final : public PairProbe {
 public:
  explicit TableProbe(std::map<std::pair<int, int>, double> table, double otherwise = 100)
      : table_(std::move(table)), otherwise_(otherwise) {}
  std::vector<double> measure(const std::vector<CpuPair>& pairs) override {
    if (++calls == 1) asked = pairs;
    std::vector<double> results;
    for (const CpuPair& pair : pairs) {
      const auto found = table_.find({pair.first, pair.second});
      results.push_back(found == table_.end() ? otherwise_ : found->second);
    }
    return results;
  }
  int calls = 0;
  std::vector<CpuPair> asked;  // in the first pass

 private:
  std::map<std::pair<int, int>, double> table_;
  double otherwise_;
};

// Four cores of two hardware threads (n and n + 4), an L2 per core, one L3.
CpuTopology sibling_machine() {
  CpuTopology t{range(0, 7), {}};
  for (int core = 0; core < 4; ++core) {
    t.groups.push_back({0, {core, core + 4}});
    t.groups.push_back({1, {core, core + 4}});
    t.groups.push_back({2, {core, core + 4}});
  }
  t.groups.push_back({3, range(0, 7)});
  return t;
}

// Eight cores, an L2 for each two, one L3.
CpuTopology shared_l2_machine() {
  CpuTopology t{range(0, 7), {}};
  for (int cpu = 0; cpu < 8; ++cpu) t.groups.push_back({0, {cpu}});
  for (int cpu = 0; cpu < 8; cpu += 2) t.groups.push_back({2, {cpu, cpu + 1}});
  t.groups.push_back({3, range(0, 7)});
  return t;
}

// Eight cores in two complexes of four, each with its own L3.
CpuTopology split_l3_machine() {
  CpuTopology t{range(0, 7), {}};
  for (int cpu = 0; cpu < 8; ++cpu) {
    t.groups.push_back({0, {cpu}});
    t.groups.push_back({2, {cpu}});
  }
  t.groups.push_back({3, range(0, 3)});
  t.groups.push_back({3, range(4, 7)});
  return t;
}

// What a virtual machine often shows: every processor alike.
CpuTopology uniform_machine(int count) {
  CpuTopology t{range(0, count - 1), {}};
  for (int cpu = 0; cpu < count; ++cpu) t.groups.push_back({0, {cpu}});
  t.groups.push_back({3, range(0, count - 1)});
  return t;
}

CpuTopology with_allowed(CpuTopology t, std::vector<int> allowed) {
  t.allowed = std::move(allowed);
  return t;
}

std::vector<CpuPair> sorted(std::vector<CpuPair> pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const CpuPair& a, const CpuPair& b) {
    return std::pair(a.first, a.second) < std::pair(b.first, b.second);
  });
  return pairs;
}

std::vector<CpuPair> all_pairs(const std::vector<int>& cpus) {
  std::vector<CpuPair> pairs;
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    for (std::size_t j = i + 1; j < cpus.size(); ++j) pairs.push_back({cpus[i], cpus[j]});
  }
  return pairs;
}

struct ChoiceCase {
  const char* name;
  CpuTopology topology;
  std::map<std::pair<int, int>, double> timings;  // the others take 100 ns
  PlacementBasis basis;
  CpuPair pair;                // when pinned
  std::vector<CpuPair> asked;  // what the probe must be asked, in any order
  int shared_level;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class PlacementChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PlacementChoiceTest, PicksTheFastestPairAmongThoseSharingTheClosestCache) {
  const ChoiceCase& c = GetParam();
  TableProbe probe(c.timings);
  const PlacementChoice choice = choose_placement(c.topology, probe);
  EXPECT_EQ(choice.basis, c.basis);
  EXPECT_EQ(choice.shared_level, c.shared_level);
  const bool pins = c.basis != PlacementBasis::one_processor &&
                    c.basis != PlacementBasis::two_processors &&
                    c.basis != PlacementBasis::unmeasured;
  EXPECT_EQ(choice.pinned, pins);
  if (pins) {
    EXPECT_EQ(choice.pair, c.pair);
    EXPECT_NE(choice.pair.first, choice.pair.second);
  }
  // Another pass only for a probe that measured less than half.
  EXPECT_EQ(probe.calls, c.asked.empty() ? 0 : c.basis == PlacementBasis::unmeasured ? 3 : 1);
  EXPECT_EQ(sorted(probe.asked), sorted(c.asked));
  // Whatever it asks or picks lies within what the process may use.
  const std::vector<int>& allowed = c.topology.allowed;
  for (const CpuPair& pair : probe.asked) {
    EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), pair.first));
    EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), pair.second));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Topologies, PlacementChoiceTest,
    ::testing::Values(
        ChoiceCase{"sibling_threads", sibling_machine(), {{{2, 6}, 30}},
                   PlacementBasis::probe, {2, 6}, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}, 0},
        ChoiceCase{"shared_l2", shared_l2_machine(), {{{4, 5}, 40}},
                   PlacementBasis::probe, {4, 5}, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}, 2},
        ChoiceCase{"shared_l3_only", split_l3_machine(), {{{5, 7}, 60}},
                   PlacementBasis::probe, {5, 7},
                   {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3},
                    {4, 5}, {4, 6}, {4, 7}, {5, 6}, {5, 7}, {6, 7}}, 3},
        ChoiceCase{"all_alike", uniform_machine(6), {{{1, 4}, 70}},
                   PlacementBasis::probe, {1, 4}, all_pairs(range(0, 5)), -1},
        ChoiceCase{"nothing_told", CpuTopology{range(0, 4), {}}, {{{0, 4}, 70}},
                   PlacementBasis::probe, {0, 4}, all_pairs(range(0, 4)), -1},
        ChoiceCase{"one_processor", with_allowed(sibling_machine(), {3}), {},
                   PlacementBasis::one_processor, {}, {}, -1},
        ChoiceCase{"two_processors", with_allowed(uniform_machine(8), {2, 6}), {},
                   PlacementBasis::two_processors, {2, 6}, {}, -1},
        // Cores 2 and 3 have lost a thread to the mask: only whole pairs count.
        ChoiceCase{"mask_breaks_some_cores", with_allowed(sibling_machine(), {0, 1, 2, 4, 5, 7}),
                   {{{1, 5}, 30}}, PlacementBasis::probe, {1, 5}, {{0, 4}, {1, 5}}, 0},
        ChoiceCase{"mask_leaves_one_core_whole", with_allowed(sibling_machine(), {1, 2, 3, 5}),
                   {}, PlacementBasis::topology, {1, 5}, {}, 0},
        // No core is whole: the L3 holds them all, so it tells nothing.
        ChoiceCase{"mask_breaks_every_core", with_allowed(sibling_machine(), {0, 1, 2, 3}),
                   {{{2, 3}, 50}}, PlacementBasis::probe, {2, 3}, all_pairs(range(0, 3)), -1},
        ChoiceCase{"mask_within_one_l3", with_allowed(split_l3_machine(), {4, 5, 6}),
                   {{{4, 6}, 50}}, PlacementBasis::probe, {4, 6}, all_pairs(range(4, 6)), -1},
        ChoiceCase{"probe_got_no_answer", uniform_machine(4),
                   {{{0, 1}, not_measured}, {{0, 2}, not_measured}, {{0, 3}, not_measured},
                    {{1, 2}, not_measured}, {{1, 3}, not_measured}, {{2, 3}, not_measured}},
                   PlacementBasis::unmeasured, {}, all_pairs(range(0, 3)), -1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(PlacementChoice, ProbeCutShortGoesOnWithTheRestAndChoosesAmongWhatItMeasured) {
  // Each pass measures its first two pairs only, as on a loaded machine.
  class ShortProbe final : public PairProbe {
   public:
    std::vector<double> measure(const std::vector<CpuPair>& pairs) override {
      asked.push_back(pairs);
      std::vector<double> results(pairs.size(), not_measured);
      results[0] = 300.0 - 10 * static_cast<double>(asked.size());
      results[1] = 400;
      return results;
    }
    std::vector<std::vector<CpuPair>> asked;
  } probe;
  const PlacementChoice choice = choose_placement(uniform_machine(5), probe);
  // 10 pairs: 2, 4, then 6 measured, which is more than half.
  ASSERT_EQ(probe.asked.size(), 3u);
  EXPECT_EQ(probe.asked[1].size(), 8u);
  EXPECT_EQ(probe.asked[2].size(), 6u);
  EXPECT_EQ(probe.asked[1][0], probe.asked[0][2]);
  EXPECT_EQ(choice.basis, PlacementBasis::probe);
  EXPECT_EQ(choice.measured, 6u);
  EXPECT_EQ(choice.candidates, 10u);
  EXPECT_EQ(choice.round_trip_ns, 270);
  EXPECT_EQ(choice.pair, probe.asked[2][0]);
}

TEST(PlacementChoice, ProbeCoversEveryProcessorBeforeItsBudgetCanRunOut) {
  // The pairs come in an order where the first few already name every
  // processor, and pairs of separate caches alternate.
  TableProbe probe({});
  choose_placement(uniform_machine(6), probe);
  ASSERT_GE(probe.asked.size(), 5u);
  std::vector<int> named;
  for (std::size_t i = 0; i < 5; ++i) {
    named.push_back(probe.asked[i].first);
    named.push_back(probe.asked[i].second);
  }
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  EXPECT_EQ(named, range(0, 5));

  TableProbe split({});
  choose_placement(split_l3_machine(), split);
  ASSERT_GE(split.asked.size(), 2u);
  EXPECT_NE(split.asked[0].first < 4, split.asked[1].first < 4);
}

TEST(PlacementDescription, NamesTheTopologyAndTheChoice) {
  TableProbe probe({{{5, 7}, 61.4}});
  const CpuTopology topology = split_l3_machine();
  const std::string text = describe_placement(topology, choose_placement(topology, probe));
  EXPECT_NE(text.find("processors 0-7"), std::string::npos) << text;
  EXPECT_NE(text.find("L3: 0-3 | 4-7"), std::string::npos) << text;
  EXPECT_NE(text.find("chose 5+7"), std::string::npos) << text;
  EXPECT_NE(text.find("61 ns"), std::string::npos) << text;

  TableProbe unused({});
  const CpuTopology alone = with_allowed(topology, {2});
  EXPECT_NE(describe_placement(alone, choose_placement(alone, unused)).find("nothing pinned"),
            std::string::npos);
}

// The system's own answers.

// Restores the test thread's processors whatever happens.
class RestrictedThread {
 public:
  explicit RestrictedThread(const std::vector<int>& cpus)
      : before_(read_cpu_topology().allowed), ok_(set_current_thread_cpus(cpus)) {}
  ~RestrictedThread() { set_current_thread_cpus(before_); }
  bool ok() const { return ok_; }

 private:
  std::vector<int> before_;
  bool ok_;
};

TEST(SystemPlacement, ChoosesOnlyAmongTheProcessorsAllowed) {
  const std::vector<int> all = read_cpu_topology().allowed;
  if (all.size() < 4) GTEST_SKIP() << "needs four processors to leave one out";
  // Every other processor: a mask with holes, as taskset or a job makes.
  std::vector<int> some;
  for (std::size_t i = 0; i < all.size(); i += 2) some.push_back(all[i]);
  if (some.size() < 3) some.push_back(all[1]);
  std::sort(some.begin(), some.end());
  RestrictedThread restricted(some);
  ASSERT_TRUE(restricted.ok());
  const CpuTopology topology = read_cpu_topology();
  EXPECT_EQ(topology.allowed, some);
  // The real probe, watched: neither what it measures nor the choice may
  // leave the mask, even when a loaded machine answers nothing in time.
  class Watched final : public PairProbe {
   public:
    std::vector<double> measure(const std::vector<CpuPair>& pairs) override {
      asked = pairs;
      return system->measure(pairs);
    }
    std::unique_ptr<PairProbe> system = make_system_probe();
    std::vector<CpuPair> asked;
  } probe;
  const PlacementChoice choice = choose_placement(topology, probe);
  EXPECT_FALSE(probe.asked.empty());
  for (const CpuPair& pair : probe.asked) {
    EXPECT_TRUE(std::binary_search(some.begin(), some.end(), pair.first));
    EXPECT_TRUE(std::binary_search(some.begin(), some.end(), pair.second));
  }
  if (choice.pinned) {
    EXPECT_TRUE(std::binary_search(some.begin(), some.end(), choice.pair.first));
    EXPECT_TRUE(std::binary_search(some.begin(), some.end(), choice.pair.second));
    EXPECT_NE(choice.pair.first, choice.pair.second);
  }
  // The probe leaves the caller where it was.
  EXPECT_EQ(read_cpu_topology().allowed, some);
}

TEST(SystemPlacement, PairedThreadRunsItsBodyAndGivesTheCallerBackItsProcessors) {
  const std::vector<int> before = read_cpu_topology().allowed;
  std::atomic<bool> ran{false};
  std::vector<int> generator_cpus;
  auto pace = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto own_processors = std::make_shared<std::atomic<bool>>(false);
  PairedThread thread = start_paired_thread(
      [&] {
        ran = true;
        generator_cpus = read_cpu_topology().allowed;
      },
      pace, own_processors);
  EXPECT_TRUE(thread.joinable());
  thread.join();
  EXPECT_FALSE(thread.joinable());
  EXPECT_TRUE(ran);
  // Told while the pair had processors of its own, no longer once it ended.
  EXPECT_FALSE(own_processors->load());
  EXPECT_EQ(read_cpu_topology().allowed, before);
  // The generator ran on one processor of the pair or, unplaced, anywhere
  // the caller could.
  ASSERT_FALSE(generator_cpus.empty());
  if (before.size() > 1 && generator_cpus.size() == 1) {
    EXPECT_TRUE(std::binary_search(before.begin(), before.end(), generator_cpus[0]));
  } else {
    EXPECT_EQ(generator_cpus, before);
  }
}

}  // namespace
}  // namespace placement
