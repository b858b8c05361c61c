#pragma once

#include <cstdint>
#include <string_view>

#include "front/generation_view.h"
#include "platform/console.h"
#include "platform/screen_model.h"

namespace front {

constexpr int echo_column = 22;
constexpr int echo_row = 13;
constexpr int echo_width = 47;
constexpr int progress_row = 14;

// "Fichier créé: ..." as the form shows it at (4, 15).
extern const std::string_view completion_text;

// The form while the lines arrive: every echo and bar step goes into the
// screen model; the terminal is repainted now and then, never per line.
class FormView final : public GenerationView {
 public:
  FormView(platform::ScreenModel& screen, platform::Console& console)
      : screen_(screen), console_(console) {}

  void on_progress(int column, const char* text, int length) override;
  bool on_echo(std::uint64_t line_count, const char* echo) override;
  void on_end_marker(int column) override;

 private:
  platform::ScreenModel& screen_;
  platform::Console& console_;
};

void show_completion(platform::ScreenModel& screen);

}  // namespace front
