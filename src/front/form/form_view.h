#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "front/form/form_layout.h"
#include "front/jobs/generation_view.h"
#include "platform/console/console.h"
#include "platform/console/screen_model.h"

namespace front {

// "Fichier créé: ..." as the form shows it on the completion row.
std::string completion_text();

// The form while the lines arrive: every echo and bar step goes into the
// screen model; the terminal is repainted now and then, never per line.
class FormView final : public GenerationView {
 public:
  FormView(platform::ScreenModel& screen, platform::Console& console)
      : screen_(screen), console_(console) {}

  void on_progress(int cell, const char* text, int length) override;
  bool on_echo(std::uint64_t line_count, const char* echo) override;
  void on_end_marker(int cell) override;

 private:
  platform::ScreenModel& screen_;
  platform::Console& console_;
};

// The completion text, and under it the lines of what the print will take.
void show_completion(platform::ScreenModel& screen, const std::vector<std::string>& summary);

}  // namespace front
