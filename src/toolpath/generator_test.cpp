/*
 * Runs the whole generator and checks the text it sends. The full-length tests pass a StreamFacts
 * as the sink, which hashes and counts the lines as they go by and keeps just a few, so the four
 * million lines are never held at once. The shorter tests use a recording sink that refuses early,
 * which makes the run end soon after the part of interest. Line numbers count from 1, opening
 * lines included.
 */
#include "toolpath/generator.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_sink.h"
#include "sha256.h"
#include "test_support.h"

namespace toolpath {
namespace {

EnteredValues entered(const char* calibration, const char* temperature, const char* speed) {
  EnteredValues values;
  set_field_text(values.calibration, calibration);
  set_field_text(values.temperature, temperature);
  set_field_text(values.speed, speed);
  return values;
}

// Four opening lines, then the base strips: 20 sweeps of 3550 moves, 30 raises, 24 lowerings and 4
// Y moves make 71058. The travel line is then number 71063, and the cycles begin on the next one.
constexpr std::uint64_t phase_two_first_line = 71064;

// Watches a whole stream go by and keeps what the tests look at: chosen
// lines by number, the last lines, the size and digest, and the lines of every
// phase-two cycle (a cycle ends with the fourth Z line of its final raise).
class StreamFacts final : public LineSink {
 public:
  // The feed is the integer form the cycles print, so "230" also fits an entered "0230". With the
  // feed in it, the prefix matches the raises of the cycles but not the "G1 Z" lines of the base
  // strips.
  explicit StreamFacts(std::string feed) : raise_prefix_("G1 F" + feed + " Z") {}

  int send_line(const char* text, std::size_t length) override {
    ++count;
    bytes += length;
    digest.update(text, length);
    if (length > longest) longest = length;
    if (length == 0 || text[length - 1] != '\n') ++without_feed;
    std::string line(text, length - 1);
    // The first four lines are kept without asking. For others the presence of the key in wanted
    // decides, not its bool, so wanted must be filled before the run.
    if (count <= 4 || wanted.count(count)) numbered[count] = line;
    last.push_back(line);
    // Eight lines are enough for the last raise (four) and the closing sequence (four).
    if (last.size() > 8) last.erase(last.begin());
    if (count >= phase_two_first_line) count_cycle(line);
    return 1;
  }

  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  std::size_t longest = 0;
  int without_feed = 0;
  test_support::Sha256 digest;
  std::map<std::uint64_t, bool> wanted;
  std::map<std::uint64_t, std::string> numbered;
  std::vector<std::string> last;
  std::vector<std::uint64_t> cycle_lines;
  std::vector<std::string> cycle_zero;  // every line of the first cycle

 private:
  void count_cycle(const std::string& line) {
    ++in_cycle_;
    // cycle_lines stays empty until the first cycle has ended, so exactly that cycle is copied.
    if (cycle_lines.empty()) cycle_zero.push_back(line);
    if (line.compare(0, raise_prefix_.size(), raise_prefix_) != 0) return;
    ++raise_lines_;
    // The first cycle raises Z once, at its end. Later ones raise it in the middle too, so their
    // end is the eighth raise line, not the fourth. The closing lines after the last cycle are
    // counted in in_cycle_ but never stored.
    bool ends = cycle_lines.empty() ? raise_lines_ == 4 : raise_lines_ == 8;
    if (ends) {
      cycle_lines.push_back(in_cycle_);
      in_cycle_ = 0;
      raise_lines_ = 0;
    }
  }

  std::string raise_prefix_;
  std::uint64_t in_cycle_ = 0;
  int raise_lines_ = 0;
};

class FullStream : public ::testing::Test {
 protected:
  static void run(StreamFacts& facts, const EnteredValues& values) {
    // A fatal assertion leaves just this function; the calling test goes on to its own checks.
    ASSERT_TRUE(generate_program(values, facts));
  }
};

TEST_F(FullStream, MatchesTheKnownFileForTheUsualValues) {
  StreamFacts facts("230");
  // 71063 to 71067 straddle the change from base strips to cycles; 5 is the first sweep move.
  for (std::uint64_t n : {71063u, 71064u, 71065u, 71066u, 71067u, 32731u, 5u})
    facts.wanted[n] = true;
  run(facts, entered("0", "200", "230"));

  const test_support::KnownFile& known = test_support::known_file();
  EXPECT_EQ(facts.count, known.lines);
  EXPECT_EQ(program_line_count, known.lines);
  EXPECT_EQ(facts.without_feed, 0);
  EXPECT_EQ(facts.bytes, known.bytes);
  EXPECT_EQ(facts.digest.hex_digest(), known.sha256);

  EXPECT_EQ(facts.numbered[1], "G90");
  EXPECT_EQ(facts.numbered[2], "G1 F600 X-70.000 Y72.000 Z0.000");
  EXPECT_EQ(facts.numbered[3], "M106 S200");
  EXPECT_EQ(facts.numbered[4], "M109 S200");
  EXPECT_EQ(facts.numbered[5], "G1 F230 E0.003 X-71.000");
  // E is exactly 98.0625 here: halfway values go to the even digit.
  EXPECT_EQ(facts.numbered[32731], "G1 F230 E98.062 X41.042");
  EXPECT_EQ(facts.numbered[71063], "G1 F600 X-70.000 Y72.000 Z0.600");
  EXPECT_EQ(facts.numbered[71064], "G1 E213.118");
  EXPECT_EQ(facts.numbered[71065], "G1 F230 Y72.000");
  EXPECT_EQ(facts.numbered[71066], "G1 E213.128");
  EXPECT_EQ(facts.numbered[71067], "G1 F230 Y71.960");

  std::vector<std::string> tail(facts.last.begin(), facts.last.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "G1 F230 Z169.402", "G1 F230 Z169.502", "G1 F230 Z169.602",
                      "G1 F230 Z169.652", "M106 S0", "M109 S0", "G92 E0.0", "G28"}));

  // Lines per cycle: the sides stop after cycle 69.
  ASSERT_EQ(facts.cycle_lines.size(), 242u);
  // All counts add up to the program: 71063 lines before the cycles, 37214 + 68 * 37218 + 30016 +
  // 172 * 8414 in them and 4 closing lines give 4116329.
  EXPECT_EQ(facts.cycle_lines[0], 37214u);
  for (int n = 1; n <= 68; ++n) EXPECT_EQ(facts.cycle_lines[n], 37218u) << "cycle " << n;
  // Cycle 69 still goes down, up and down the sides but skips the last way up: 3601 side steps of
  // two lines, 7202 fewer than the cycle before.
  EXPECT_EQ(facts.cycle_lines[69], 30016u);
  // Without sides, 2802 front steps of three lines and eight raise lines remain.
  for (int n = 70; n < 242; ++n) EXPECT_EQ(facts.cycle_lines[n], 8414u) << "cycle " << n;
}

TEST_F(FullStream, FirstCycleHasTheExpectedFront) {
  StreamFacts facts("230");
  run(facts, entered("0", "200", "230"));
  const std::vector<std::string>& cycle = facts.cycle_zero;
  ASSERT_EQ(cycle.size(), 37214u);
  // After the 3600 side steps (two lines each) comes the front.
  EXPECT_EQ(cycle[7200], "G1 E249.099");
  EXPECT_EQ(cycle[7201], "G1 F230 X-70.000");
  // The side loop stops at the first Y not above -72. Rounding in each step makes that -72.003,
  // and the front starts from there.
  EXPECT_EQ(cycle[7202], "G1 F230 Y-72.003");
  auto has = [&](const std::string& line) {
    return std::find(cycle.begin(), cycle.end(), line) != cycle.end();
  };
  // The cycles print coordinates as they are, without the near-zero window of emit_x, so a value
  // just below zero keeps its minus sign.
  EXPECT_TRUE(has("G1 F230 X-0.000"));
  EXPECT_TRUE(has("G1 F230 Y-100.043"));
  EXPECT_TRUE(has("G1 F230 Y-70.562"));  // -70.5625, halfway
  // The first raise closes the first cycle; it has none in its middle.
  EXPECT_EQ(std::vector<std::string>(cycle.end() - 4, cycle.end()),
            (std::vector<std::string>{"G1 F230 Z0.700", "G1 F230 Z0.800", "G1 F230 Z0.900",
                                      "G1 F230 Z0.950"}));
}

TEST_F(FullStream, HighestValuesKeepTheLineCountAndFitTheChannel) {
  StreamFacts facts("600");
  facts.wanted[2] = true;
  run(facts, entered("200", "270", "600"));
  // No loop tests Z or the feed rate, so neither can change the number of lines.
  EXPECT_EQ(facts.count, program_line_count);
  EXPECT_EQ(facts.numbered[2], "G1 F600 X-70.000 Y72.000 Z200.000");
  // This is the travel line with Z200.000: 33 characters and the line feed.
  EXPECT_EQ(facts.longest, 34u);
  // The fourth of the last eight lines is the final raise, the highest Z of the program.
  EXPECT_EQ(facts.last[3], "G1 F600 Z369.655");
  ASSERT_EQ(facts.cycle_lines.size(), 242u);
}

TEST_F(FullStream, TypedTextsKeepTheirForm) {
  // Leading zeros: the sweeps print the speed text, the cycles the integer.
  StreamFacts facts("230");
  for (std::uint64_t n : {71065u}) facts.wanted[n] = true;
  run(facts, entered("-", "0170", "0230"));
  EXPECT_EQ(facts.count, program_line_count);
  EXPECT_EQ(facts.numbered[2], "G1 F600 X-70.000 Y72.000 Z-0.000");
  EXPECT_EQ(facts.numbered[3], "M106 S0170");
  EXPECT_EQ(facts.numbered[4], "M109 S0170");
  EXPECT_EQ(facts.numbered[71065], "G1 F230 Y72.000");
  ASSERT_EQ(facts.cycle_lines.size(), 242u);
}

TEST(Generator, OpeningLinesFollowTheCalibrationText) {
  struct Case {
    const char* calibration;
    const char* travel;
  } cases[] = {
      {"-12.5", "G1 F600 X-70.000 Y72.000 Z-12.500"},
      {"", "G1 F600 X-70.000 Y72.000 Z0.000"},
      {"-", "G1 F600 X-70.000 Y72.000 Z-0.000"},
      {"5-", "G1 F600 X-70.000 Y72.000 Z5.000"},
      {"-40", "G1 F600 X-70.000 Y72.000 Z-40.000"},
      {".5", "G1 F600 X-70.000 Y72.000 Z0.500"},
  };
  for (const Case& c : cases) {
    test_support::RecordingSink sink;
    // Five lines cover the opening and the first sweep move, so both the travel line and the speed
    // text as typed can be checked without a full run.
    sink.refuse_after = 5;
    EXPECT_FALSE(generate_program(entered(c.calibration, "200", "0230"), sink));
    ASSERT_EQ(sink.lines.size(), 5u);
    EXPECT_EQ(sink.lines[1], c.travel) << c.calibration;
    EXPECT_EQ(sink.lines[4], "G1 F0230 E0.003 X-71.000");
  }
}

TEST(Generator, SendsNothingAfterARefusedLine) {
  test_support::RecordingSink sink;
  sink.refuse_after = 100000;
  EXPECT_FALSE(generate_program(entered("0", "200", "230"), sink));
  EXPECT_EQ(sink.lines.size(), 100000u);
}

}  // namespace
}  // namespace toolpath
