// Measures a whole command-line run against its floor, side by side in one
// invocation so that both see the same machine load:
//   (a) visor-gcode writing the file through the generator thread and channel;
//   (b) the same lines formatted on one thread into the buffered file;
//   (s) the run of (a) without the print summary (--no-summary), for what
//   the summary costs;
//   with --kernel, (k) the same run over the system's own stream (a socket
//   pair, on Windows the named pipe), by this program; with --form, (f)
//   the run through the form in a tmux terminal, from the last Enter to the
//   file in place.
// Runs are interleaved and medians reported, with the ratios a/b and a/s.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "floor_run.h"
#include "form_run.h"
#include "kernel_run.h"
#include "placement_series.h"
#include "process/child_process.h"
#include "platform/program_arguments.h"

namespace {

// What a series times; in the output its name starts with its tag, "(a)"
// to "(s)".
enum class Kind { run, floor, unsummarized_run, kernel_run, form_run };

struct Series {
  Kind kind;
  std::string name;
  std::vector<std::string> argv;  // empty for the form run
  std::vector<double> seconds = {};
  long peak_kib = 0;
  bool failed = false;
};

struct Options {
  int runs = 7;
  bool kernel = false;
  bool form = false;
  bool placement = false;
  std::string dir;
  std::string visor;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage() {
  std::fputs(
      "usage: visor-bench [--runs N] [--kernel] [--form] [--dir DIR] [--visor PATH]\n"
      "  --runs N    interleaved rounds (default 7)\n"
      "  --kernel    also time the run over the system's stream (socket pair or named pipe)\n"
      "  --form      also time the run through the form (needs tmux)\n"
      "  --placement instead, 15 rounds with and without the thread placement, and the floor\n"
      "  --dir DIR   where the files are written (default: a temporary one)\n"
      "  --visor P   the visor-gcode to measure (default: beside this program)\n",
      stderr);
  return 2;
}

// False on an argument it does not know.
bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) options.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--kernel") options.kernel = true;
    else if (a == "--form") options.form = true;
    else if (a == "--placement") options.placement = true;
    else if (a == "--dir" && i + 1 < argc) options.dir = argv[++i];
    else if (a == "--visor" && i + 1 < argc) options.visor = argv[++i];
    else return false;
  }
  return true;
}

std::vector<Series> make_series(const Options& options, const std::string& self) {
  // The program's arguments after those that start it.
  auto visor_run = [&](std::vector<std::string> start, const std::string& file) {
    for (const char* word : {"--calibration", "0", "--temperature", "200", "--speed", "230",
                             "--output"}) {
      start.emplace_back(word);
    }
    start.push_back(options.dir + "/" + file);
    return start;
  };
  std::vector<std::string> unsummarized = visor_run({options.visor}, "s.g");
  unsummarized.push_back("--no-summary");
  std::vector<Series> series = {
      {Kind::run, "(a) command-line run", visor_run({options.visor}, "a.g")},
      {Kind::floor, "(b) floor, one thread", {self, "--floor-child", options.dir + "/b.g"}},
      {Kind::unsummarized_run, "(s) run without the summary", unsummarized},
  };
  if (options.kernel)
    series.push_back({Kind::kernel_run, "(k) run over kernel stream",
                      visor_run({self, "--kernel-child"}, "k.g")});
  if (options.form) series.push_back({Kind::form_run, "(f) run through the form", {}});
  return series;
}

void time_once(Series& s, const Options& options) {
  if (s.kind == Kind::form_run) {
    std::optional<double> seconds = bench::time_form_run(options.visor, options.dir + "/form");
    if (seconds) s.seconds.push_back(*seconds);
    else s.failed = true;
    return;
  }
  test_process::ChildRun run = test_process::run_child(s.argv);
  if (!run.started || run.exit_code != 0) {
    std::fprintf(stderr, "%s failed (exit %d)\n", s.name.c_str(), run.exit_code);
    s.failed = true;
    return;
  }
  s.seconds.push_back(run.seconds);
  s.peak_kib = std::max(s.peak_kib, run.peak_resident_kib);
}

// The medians, then the ratio to the floor, what the summary costs, and each
// extra series' ratio to the command-line run. False when the run or the
// floor has no time.
bool report(const std::vector<Series>& series) {
  for (const Series& s : series) {
    if (s.seconds.empty()) continue;
    char memory[32] = "n/a (in tmux)";
    if (s.peak_kib > 0) std::snprintf(memory, sizeof memory, "%.1f MiB", s.peak_kib / 1024.0);
    std::printf("%-28s median %.3f s  (min %.3f, max %.3f, %zu runs)  peak RSS %s\n",
                s.name.c_str(), median(s.seconds),
                *std::min_element(s.seconds.begin(), s.seconds.end()),
                *std::max_element(s.seconds.begin(), s.seconds.end()), s.seconds.size(),
                memory);
  }
  const Series& run = series[0];
  const Series& floor = series[1];
  if (run.seconds.empty() || floor.seconds.empty()) return false;
  std::printf("ratio (a)/(b): %.2f\n", median(run.seconds) / median(floor.seconds));
  for (const Series& s : series)
    if (s.kind == Kind::unsummarized_run && !s.seconds.empty())
      std::printf("ratio (a)/(s), the summary's cost: %.2f\n",
                  median(run.seconds) / median(s.seconds));
  for (const Series& s : series)
    if (s.kind != Kind::run && s.kind != Kind::floor && s.kind != Kind::unsummarized_run &&
        !s.seconds.empty())
      std::printf("ratio %.3s/(a): %.2f\n", s.name.c_str(),
                  median(s.seconds) / median(run.seconds));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--floor-child") {
    toolpath::EnteredValues values;
    toolpath::set_field_text(values.calibration, "0");
    toolpath::set_field_text(values.temperature, "200");
    toolpath::set_field_text(values.speed, "230");
    return bench::floor_run(values, argv[2]) ? 0 : 1;
  }

  if (argc >= 2 && std::string(argv[1]) == "--kernel-child") {
    std::vector<std::string> arguments = platform::program_arguments(argc, argv);
    arguments.erase(arguments.begin());
    return bench::kernel_run(arguments);
  }

  std::string self = test_process::own_executable_path();
  Options options;
  options.visor = (std::filesystem::path(self).parent_path() / "visor-gcode").string();
  if (!parse_options(argc, argv, options)) return usage();
  bool own_dir = options.dir.empty();
  if (own_dir) {
    // A name of its own: two benchmarks at once must not remove each
    // other's files.
    std::random_device random;
    char name[32];
    std::snprintf(name, sizeof name, "visor-bench-%08x%08x", random(), random());
    options.dir = (std::filesystem::temp_directory_path() / name).string();
  }
  std::filesystem::create_directories(options.dir + "/form");

  std::vector<Series> series = make_series(options, self);
  if (options.placement) {
    const bool ok = bench::placement_series(series[0].argv, series[1].argv);
    if (own_dir) std::filesystem::remove_all(options.dir);
    return ok ? 0 : 1;
  }
  for (int round = 0; round < options.runs; ++round) {
    for (Series& s : series) time_once(s, options);
    std::fprintf(stderr, "round %d/%d done\n", round + 1, options.runs);
  }

  bool ok = report(series);
  if (own_dir) std::filesystem::remove_all(options.dir);
  for (const Series& s : series) ok = ok && !s.failed;
  return ok ? 0 : 1;
}
