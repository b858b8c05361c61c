/*
 * Puts a placement choice and what followed it into words, as pieces of one line of text.
 * describe_placement gives the opening piece; the other describe functions begin theirs with "; ",
 * so they can be appended after it. Nothing here prints, adds a line break or keeps state between
 * calls: each function builds its string from its arguments alone. The helpers in the unnamed
 * namespace fix the shared wording for numbers, processor lists, cache levels and reasons.
 */
#include "placement/report.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace placement {
namespace {

std::string number(double value, int decimals) {
  char text[32];
  // to_chars ignores the locale, so the decimal separator is a point everywhere. It writes no
  // terminating zero, hence the string made from the range up to |end|.
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

// Shortens runs of consecutive numbers: 0,1,2,3,6,8,9 becomes "0-3,6,8,9". Runs are found only
// between neighbouring elements, so the list must be ascending to be shortened fully.
std::string cpu_list(const std::vector<int>& cpus) {
  std::string text;
  for (std::size_t i = 0; i < cpus.size();) {
    std::size_t j = i;
    while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(cpus[i]);
    if (j > i) {
      // A run of just two reads better as "8,9" than as a range.
      text += j == i + 1 ? ',' : '-';
      text += std::to_string(cpus[j]);
    }
    i = j + 1;
  }
  return text.empty() ? "none" : text;
}

std::string level_name(int level) {
  if (level == 0) return "core";
  std::string name = "L";
  name += std::to_string(level);
  return name;
}

const char* basis_name(PlacementBasis basis) {
  // Without a default case, compilers that check enum switches can point out a new basis that has
  // no wording yet.
  switch (basis) {
    case PlacementBasis::off: return "placement off";
    case PlacementBasis::one_processor: return "one processor";
    case PlacementBasis::two_processors: return "two processors, left to the system";
    case PlacementBasis::topology: return "the only pair sharing the closest cache";
    case PlacementBasis::probe: return "probe";
    case PlacementBasis::unmeasured: return "probe measured nothing";
  }
  return "";
}

}  // namespace

std::string describe_placement(const platform::CpuTopology& topology, const PlacementChoice& choice) {
  std::string text;
  auto add = [&text](auto... parts) { (text.append(parts), ...); };
  add("placement: processors ", cpu_list(topology.allowed), ";");
  int levels_shown = 0;
  // With two allowed processors or fewer there is no choice of pair to explain, so the levels are
  // left out.
  for (int level = 0; level <= 4 && topology.allowed.size() > 2; ++level) {
    std::string groups;
    std::size_t alone = 0;
    for (const platform::CacheGroup& group : topology.groups) {
      if (group.level != level) continue;
      // Groups of one processor share nothing; they are only counted, which gives for example "
      // L2: 0,1 | 2,3 | 4 alone;".
      if (group.cpus.size() == 1) {
        ++alone;
        continue;
      }
      if (!groups.empty()) groups.append(" | ");
      groups.append(cpu_list(group.cpus));
    }
    if (groups.empty() && alone == 0) continue;
    ++levels_shown;
    add(" ", level_name(level), ": ", groups);
    if (alone > 0) add(groups.empty() ? "" : " | ", std::to_string(alone), " alone");
    add(";");
  }
  if (levels_shown == 0 && topology.allowed.size() > 2) add(" no cache topology;");
  // Returns before the pair is read, since it only counts when something was pinned.
  if (!choice.pinned) {
    add(" nothing pinned (", basis_name(choice.basis), ")");
    return text;
  }
  add(" chose ", std::to_string(choice.pair.first), "+", std::to_string(choice.pair.second), " (",
      basis_name(choice.basis));
  // A negative level means that no shared cache is known.
  if (choice.shared_level >= 0) add(", sharing ", level_name(choice.shared_level));
  if (choice.basis == PlacementBasis::probe) {
    add(", ", std::to_string(choice.measured), " of ", std::to_string(choice.candidates),
        " pairs, ", number(choice.round_trip_ns, 0), " ns per round trip, probe ",
        number(std::chrono::duration<double, std::milli>(choice.probe_time).count(), 2), " ms");
  }
  add(")");
  return text;
}

std::string describe_event(const WatchEvent& event) {
  auto millions = [](double rate) { return number(rate / 1e6, 2); };
  const WatchVerdict& verdict = event.verdict;
  std::string text = "; ";
  // Such an event is told from |unmoved_choice| alone; the verdict and the pair play no part in
  // it.
  if (event.unmoved) {
    const PlacementChoice& unmoved = event.unmoved_choice;
    return text + "no other pair after " + number(event.after_seconds, 2) + " s (" +
           basis_name(unmoved.basis) + ", " + std::to_string(unmoved.measured) + " of " +
           std::to_string(unmoved.candidates) + " pairs)";
  }
  switch (verdict.step) {
    case WatchStep::choose_anew: text += "moved to "; break;
    case WatchStep::let_go: text += "let go of "; break;
    case WatchStep::pin_again: text += "back to "; break;
    case WatchStep::stay:
    case WatchStep::stop: break;
  }
  text += std::to_string(event.pair.first) + "+" + std::to_string(event.pair.second) +
          " after " + number(event.after_seconds, 2) + " s: ";
  // Rates are in lines a second: 12345678 shows as "12.35 million lines a second". The figure
  // compared with it below is in the same unit, so the unit is not repeated.
  const std::string pace = millions(verdict.rate) + " million lines a second";
  switch (verdict.cause) {
    case WatchCause::busy: text += "a processor was busy"; break;
    case WatchCause::behind_best:
      text += "the run fell to " + pace + ", its best " + millions(verdict.against);
      break;
    case WatchCause::short_of_probe:
      text += "the run went at " + pace + ", the probe promised " + millions(verdict.against);
      break;
    case WatchCause::slower_unpinned:
      text += "let go it went at " + pace + ", there " + millions(verdict.against);
      break;
    case WatchCause::none: break;
  }
  return text;
}

std::string describe_waits(double receiver_ms, double generator_ms) {
  return "; waited for a processor: receiver " + number(receiver_ms, 1) + " ms, generator " +
         number(generator_ms, 1) + " ms";
}

std::string describe_paces(const std::vector<double>& paces, int period_ms) {
  // Without this, minmax_element would return the end iterator twice, which must not be
  // dereferenced.
  if (paces.empty()) return {};
  const auto [slowest, fastest] = std::minmax_element(paces.begin(), paces.end());
  return "; " + std::to_string(paces.size()) + " periods of " + std::to_string(period_ms) +
         " ms at " + number(*slowest / 1e6, 2) + " to " + number(*fastest / 1e6, 2) +
         " million lines a second";
}

}  // namespace placement
