#pragma once

// The rates a serial line runs at: below 300 or above 4,000,000 bits a
// second no printer talks, and such a number is a typing error.
namespace platform {

constexpr int lowest_serial_baud = 300;
constexpr int highest_serial_baud = 4000000;

constexpr bool is_serial_baud(int baud) {
  return baud >= lowest_serial_baud && baud <= highest_serial_baud;
}

}  // namespace platform
