/*
 * Runs one table of values through names_a_port and names_a_url. The two answers are independent:
 * a URL's slashes make it read as a port too.
 */
#include "settings/target_names.h"

#include <gtest/gtest.h>

namespace {

TEST(TargetNames, TellAPortOrAnAddressFromAName) {
  struct Case {
    const char* value;
    bool port;
    bool url;
  };
  // One slash is enough for ttys/0; COM lacks a digit, and COM3b has a letter after its digit.
  const Case cases[] = {
      {"auto", true, false},
      {"/dev/ttyUSB0", true, false},
      {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", true, false},
      {"ttys/0", true, false},
      {"\\\\.\\COM12", true, false},
      {"COM3", true, false},
      {"com12", true, false},
      {"atelier", false, false},
      {"Auto", false, false},  // only the word as --print takes it
      {"COM", false, false},
      {"COMPTOIR", false, false},
      {"COM3b", false, false},
      {"imprimante-2", false, false},
      {"bureau", false, false},
      {"http://octopi.local", true, true},  // a path's slashes too: never a name
      {"ftp:x", false, false},
      {"moonraker:7125", false, false},
  };
  for (const Case& c : cases) {
    // Adds the value to the failure message.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(settings::names_a_port(c.value), c.port);
    EXPECT_EQ(settings::names_a_url(c.value), c.url);
  }
}

}  // namespace
