/*
 * Declares the sentences the session gives the user when a print fails, is cancelled or switches
 * the printer off. The results are strings the caller owns; 0 as file_line means no line of the
 * file.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "printer/print_session.h"

// The session's French texts (ISO-8859-1), in one place.
namespace printer {

std::string never_answered_text(const PortLabel& port);
std::string not_responding_text();
std::string resend_failures_text(std::uint64_t file_line, std::uint64_t number, int failures);
std::string printer_stopped_text(std::string_view printer_said);
std::string board_restarted_text();
std::string link_lost_text(const PortLabel& port, std::uint64_t file_line);
std::string cancelled_text(std::uint64_t file_line);
std::string switch_off_note(bool confirmed);
std::string switching_off_text();
std::string heating_wait_goes_on_text();

}  // namespace printer
