#include "printer/temperature_requests.h"

namespace printer {

bool read_capability(std::string_view line, std::string_view name, bool& enabled) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  constexpr std::string_view prefix = "Cap:";
  if (line.substr(0, prefix.size()) != prefix) return false;
  line.remove_prefix(prefix.size());
  if (line.size() != name.size() + 2 || line.substr(0, name.size()) != name ||
      line[name.size()] != ':')
    return false;
  const char value = line.back();
  if (value != '0' && value != '1') return false;
  enabled = value == '1';
  return true;
}

void TemperatureRequests::note_capability_line(std::string_view line) {
  bool enabled = false;
  if (read_capability(line, "AUTOREPORT_TEMP", enabled)) auto_report_ = enabled;
}

std::string_view TemperatureRequests::due(TimePoint now, bool heating_wait) {
  if (heating_wait || closed_) return {};
  if (auto_report_ && !auto_report_asked_) {
    auto_report_asked_ = true;
    // Its first report comes within the interval: no M105 meanwhile.
    note_report(now);
    return "M155 S2";
  }
  if (!has_report_) {
    // The first look: the firmware's answer to M115, or its first report,
    // comes within the wait.
    note_report(now);
    return {};
  }
  if (now - last_report_ < stale_after) return {};
  // Counted from the request, so that a printer that never answers it is
  // asked again only after as long.
  note_report(now);
  return "M105";
}

std::string_view TemperatureRequests::take_closing() {
  if (!auto_report_asked_ || closed_) return {};
  closed_ = true;
  return "M155 S0";
}

}  // namespace printer
