/*
 * Runs three command lines as child processes in interleaved rounds, so that a drift in the
 * machine's load falls on all three alike. Each successful run adds its seconds to its own series,
 * and each round also times the topology read and placement choice within this process. Progress
 * goes to stderr and the final tables to stdout. One failed run still lets the later rounds and
 * the table go ahead, but drops the ratios and makes the result false.
 */
#include "placement_series.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "process/child_process.h"
#include "platform/processors/cpu_topology.h"
#include "process/environment.h"
#include "placement/choice.h"
#include "placement/paired_thread.h"
#include "placement/report.h"

namespace bench {

namespace {

// The goals are stated over this many runs.
constexpr int rounds = 15;

struct Timings {
  const char* name;
  const char* placement;  // the variable's value for the run, or nullptr
  std::vector<std::string> argv;
  // Successful runs only, so it can hold fewer values than there were rounds.
  std::vector<double> seconds;
};

// Nearest rank, counted from 1: 13/15 of 15 values picks the 13th, of 10 values ceil(8.67), the
// 9th. |v| must not be empty.
double rank(std::vector<double> v, int numerator, int denominator) {
  std::sort(v.begin(), v.end());
  const auto n = static_cast<double>(v.size());
  const auto at = static_cast<std::size_t>(std::ceil(n * numerator / denominator));
  return v[std::clamp<std::size_t>(at, 1, v.size()) - 1];
}

// The mean of the middle two for an even count; |v| must not be empty.
double median(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// What the program does before its generator starts: read the topology and
// choose, the probe included.
double choice_seconds(std::string& description) {
  const auto start = std::chrono::steady_clock::now();
  const platform::CpuTopology topology = platform::read_cpu_topology();
  const placement::PlacementChoice choice =
      placement::choose_placement(topology, *placement::make_system_probe());
  // Taken before the description is built, so that its text is not part of the cost.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  description = placement::describe_placement(topology, choice);
  return took.count();
}

}  // namespace

bool placement_series(const std::vector<std::string>& run_argv,
                      const std::vector<std::string>& floor_argv) {
  // The order matters: the ratios below take the floor from index 2 and the two placement runs
  // from 0 and 1.
  std::vector<Timings> series = {
      {"(p) run with placement", "report", run_argv, {}},
      {"(u) run without placement", "off", run_argv, {}},
      {"(b) floor, one thread", nullptr, floor_argv, {}},
  };
  std::vector<double> choice_times;
  std::string description;
  bool ok = true;
  std::fprintf(stderr, "placement series: %d rounds; each (p) run reports its choice\n", rounds);
  for (int round = 0; round < rounds; ++round) {
    std::string line = "round " + std::to_string(round + 1) + ":";
    for (Timings& s : series) {
      // The floor leaves the variable alone, so it runs with the "off" set just before it.
      if (s.placement != nullptr) {
        test_process::set_environment_variable(placement::placement_variable, s.placement);
      }
      const test_process::ChildRun run = test_process::run_child(s.argv);
      char part[48];
      if (!run.started || run.exit_code != 0) {
        std::snprintf(part, sizeof part, " %.3s failed (exit %d)", s.name, run.exit_code);
        ok = false;
      } else {
        s.seconds.push_back(run.seconds);
        std::snprintf(part, sizeof part, " %.3s %.3f s", s.name, run.seconds);
      }
      line += part;
    }
    choice_times.push_back(choice_seconds(description));
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  test_process::set_environment_variable(placement::placement_variable, "");

  std::printf("as this process sees it: %s\n", description.c_str());
  std::printf("%-28s %9s %11s %9s\n", "", "median", "13th of 15", "slowest");
  for (const Timings& s : series) {
    // Without a single success there is nothing to take a median or maximum of.
    if (s.seconds.empty()) continue;
    std::printf("%-28s %7.3f s %9.3f s %7.3f s\n", s.name, median(s.seconds),
                rank(s.seconds, 13, 15),
                *std::max_element(s.seconds.begin(), s.seconds.end()));
  }
  // Past this point every series holds a value for each round.
  if (!ok) return false;
  const double floor = median(series[2].seconds);
  for (int i = 0; i < 2; ++i) {
    const Timings& s = series[i];
    const double m = median(s.seconds);
    std::printf("%.3s median / floor %.2f (goal <= 4 with placement), 13th / median %.2f "
                "(goal <= 1.3)\n",
                s.name, m / floor, rank(s.seconds, 13, 15) / m);
  }
  const double choice = median(choice_times);
  std::printf("topology and probe: median %.2f ms, %.2f %% of the median run with placement\n",
              choice * 1e3, 100 * choice / median(series[0].seconds));
  // The goals are only printed; missing one does not change the result.
  return true;
}

}  // namespace bench
