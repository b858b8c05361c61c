/*
 * Decides from successive temperature reports when a heater deserves a message. Each heater has
 * its own state, carried from one report to the next: reaching the band arms it, a fall starts a
 * clock, and a fall that lasts is told once, until a return to the band is told in turn.
 */
#include "front/jobs/temperature_watch.h"

#include <cmath>

#include "text/latin1_literal.h"

namespace front {

namespace {

std::string degrees_text(double value) {
  return std::to_string(std::lround(value)) + " °C"_latin1;
}

struct HeaterName {
  const char* with_article;  // "la buse"
  const char* back;          // "revenue", agreeing with it
};

void watch(TemperatureWatch::Heater& heater, HeaterName name, double reading, double target,
           bool heating_wait, TemperatureWatch::TimePoint now, std::vector<std::string>& said) {
  // Compared with the stored target, so small changes add up until they reach half a degree.
  if (std::fabs(target - heater.target) >= 0.5) {
    // A new target: the heater warms or cools to it first.
    heater.target = target;
    heater.armed = false;
    heater.under = false;
    // A heater switched off will not come back, so its pending return is dropped. Another nonzero
    // target keeps it pending.
    if (heater.told && target <= 0) heater.told = false;
  }
  if (target <= 0) return;
  // For a target of 200 the band starts at 185 and has no upper limit.
  const bool in_band = reading >= target - TemperatureWatch::most_under_degrees;
  if (in_band) {
    heater.armed = true;
    heater.under = false;
    if (heater.told) {
      heater.told = false;
      said.push_back(std::string(name.with_article) + " est " + name.back + " à "_latin1 +
                     degrees_text(reading) + " (consigne " + degrees_text(target) + ")");
    }
    return;
  }
  // Clearing |under| makes the 30 s start afresh once the wait is over.
  if (!heater.armed || heating_wait) {
    heater.under = false;
    return;
  }
  if (!heater.under) {
    heater.under = true;
    heater.under_since = now;
  }
  if (!heater.told && now - heater.under_since >= TemperatureWatch::longest_under) {
    heater.told = true;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(TemperatureWatch::longest_under).count();
    said.push_back("Attention: " + std::string(name.with_article) + " est à "_latin1 +
                   degrees_text(reading) + " pour une consigne de " + degrees_text(target) +
                   " depuis " + std::to_string(seconds) + " s");
  }
}

}  // namespace

std::vector<std::string> TemperatureWatch::update(const printer::Temperatures& read,
                                                  bool heating_wait, TimePoint now) {
  std::vector<std::string> said;
  if (read.has_nozzle)
    watch(nozzle_, {"la buse", "revenue"}, read.nozzle, read.nozzle_target, heating_wait, now, said);
  if (read.has_bed)
    watch(bed_, {"le plateau", "revenu"}, read.bed, read.bed_target, heating_wait, now, said);
  return said;
}

}  // namespace front
