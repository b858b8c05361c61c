// What the print summary costs per line, beside what the generator takes to
// format one, on the lines of a whole run recorded beforehand:
//   summary-bench [--repeat R] [CALIBRATION TEMPERATURE SPEED]
// The summary reads its lines on the receiving thread while the generator
// formats the next one, so it stays off the run's critical path only while
// it is the cheaper of the two. Prints the best and median nanoseconds per
// line of R passes, and the figures to full precision so that two builds
// can be checked to give exactly the same ones.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "summary/print_summary.h"
#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every line of one run, one after the other, with where each starts.
struct RecordedStream {
  std::string text;
  std::vector<std::uint32_t> starts;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Timing {
  double best = 0;
  double median = 0;
};

// Nanoseconds per line of |lines|, the best and the median of the passes.
Timing per_line(std::vector<double> seconds, std::size_t lines) {
  std::sort(seconds.begin(), seconds.end());
  double scale = 1e9 / static_cast<double>(lines);
  return {seconds.front() * scale, seconds[seconds.size() / 2] * scale};
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 9;
  int first_value = 1;
  if (argc > 2 && std::string(argv[1]) == "--repeat") {
    repeat = std::max(1, std::atoi(argv[2]));
    first_value = 3;
  }
  const char* values_text[3] = {"0", "200", "230"};
  if (argc - first_value == 3) {
    for (int i = 0; i < 3; ++i) values_text[i] = argv[first_value + i];
  } else if (argc != first_value) {
    std::fputs("usage: summary-bench [--repeat R] [CALIBRATION TEMPERATURE SPEED]\n", stderr);
    return 2;
  }
  toolpath::EnteredValues values;
  toolpath::set_field_text(values.calibration, values_text[0]);
  toolpath::set_field_text(values.temperature, values_text[1]);
  toolpath::set_field_text(values.speed, values_text[2]);

  RecordedStream stream;
  stream.text.reserve(64u << 20);
  stream.starts.reserve(toolpath::program_line_count + 1);
  toolpath::CallSink recorder([&](const char* text, std::size_t length) {
    stream.starts.push_back(static_cast<std::uint32_t>(stream.text.size()));
    stream.text.append(text, length);
    return 1;
  });
  if (!toolpath::generate_program(values, recorder)) return 1;
  stream.starts.push_back(static_cast<std::uint32_t>(stream.text.size()));
  std::size_t lines = stream.starts.size() - 1;

  // The generator into a sink that only looks at each line, so that the
  // formatting is not optimised away.
  std::vector<double> generator_seconds;
  std::uint64_t checksum = 0;
  for (int pass = 0; pass < repeat; ++pass) {
    toolpath::CallSink looker([&](const char* text, std::size_t length) {
      checksum += static_cast<unsigned char>(text[length - 2]);
      return 1;
    });
    Clock::time_point start = Clock::now();
    if (!toolpath::generate_program(values, looker)) return 1;
    generator_seconds.push_back(seconds_since(start));
  }

  std::vector<double> summary_seconds;
  summary::PrintFigures f;
  for (int pass = 0; pass < repeat; ++pass) {
    summary::PrintSummary summary;
    const char* base = stream.text.data();
    Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < lines; ++i)
      summary.add_line(base + stream.starts[i], stream.starts[i + 1] - stream.starts[i]);
    f = summary.finish();
    summary_seconds.push_back(seconds_since(start));
  }

  Timing generator = per_line(generator_seconds, lines);
  Timing summary = per_line(summary_seconds, lines);
  std::printf("%s/%s/%s, %zu lines, %d passes (checksum %llu)\n", values_text[0],
              values_text[1], values_text[2], lines, repeat,
              static_cast<unsigned long long>(checksum % 1000));
  std::printf("generator formatting a line: best %.1f ns, median %.1f ns\n", generator.best,
              generator.median);
  std::printf("summary reading a line:      best %.1f ns, median %.1f ns\n", summary.best,
              summary.median);
  std::printf("figures: seconds %.17g filament %.17g mm box %.17g %.17g %.17g .. %.17g %.17g "
              "%.17g top %.17g layers %llu lines %llu bytes %llu\n",
              f.seconds, f.filament_mm, f.box_min[0], f.box_min[1], f.box_min[2], f.box_max[0],
              f.box_max[1], f.box_max[2], f.top_z, static_cast<unsigned long long>(f.layers),
              static_cast<unsigned long long>(f.lines), static_cast<unsigned long long>(f.bytes));
  return 0;
}
