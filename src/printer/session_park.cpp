#include "printer/session.h"

#include <charconv>

// A pause that lifts the nozzle off the part, and the way back to where the
// file left the printer.
namespace printer::session {

namespace {

constexpr double retraction_mm = 1;
constexpr double lift_mm = 2;
constexpr const char* retraction_feed = " F1800";
constexpr const char* lift_feed = " F300";
constexpr const char* travel_feed = " F3000";

std::string millimetres(double value) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value,
                                           std::chars_format::fixed, 3).ptr);
}

}  // namespace

void Session::park() {
  // Where Z is unknown (before the file's first move) no move is safe:
  // the pause only stops sending.
  if (!tracker_.z().known) {
    park_ = Park::none;
    return;
  }
  park_ = Park::parked;
  parked_z_ = tracker_.z().value;
  parked_x_ = tracker_.x();
  parked_y_ = tracker_.y();
  parked_feed_ = tracker_.feed();
  parked_relative_moves_ = tracker_.relative_moves();
  parked_relative_e_ = tracker_.relative_extrusion();
  // G90 makes the extruder absolute too: its mode comes after.
  send_own_line("G90");
  send_own_line("M83");
  send_own_line("G1 E-" + millimetres(retraction_mm) + retraction_feed);
  send_own_line("G1 Z" + millimetres(parked_z_ + lift_mm) + lift_feed);
  keep_motors_on();
}

void Session::keep_motors_on() {
  // The firmware switches idle motors off after a while, and their position
  // is lost with them; any command starts its count again.
  send_own_line("M17");
  next_motors_keepalive_ = clock_.now() + timings_.motors_keepalive;
}

void Session::unpark() {
  park_ = Park::none;
  send_own_line("G90");
  if (parked_x_.known && parked_y_.known) {
    send_own_line("G1 X" + millimetres(parked_x_.value) + " Y" + millimetres(parked_y_.value) +
                  travel_feed);
  }
  // Down last, from above: Z never goes below where it was.
  send_own_line("G1 Z" + millimetres(parked_z_) + lift_feed);
  send_own_line("M83");
  send_own_line("G1 E" + millimetres(retraction_mm) + retraction_feed);
  if (parked_relative_moves_) send_own_line("G91");
  send_own_line(parked_relative_e_ ? "M83" : "M82");
  if (parked_feed_.known) {
    char digits[32];
    char* end = std::to_chars(digits, digits + sizeof digits, parked_feed_.value).ptr;
    send_own_line("G1 F" + std::string(digits, static_cast<std::size_t>(end - digits)));
  }
}

}  // namespace printer::session
