/*
 * Runs reserved_device over a table of paths and checks the device name and the serial flag, or
 * that an ordinary name gives no device.
 */
#include "platform/files/reserved_device.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct NameCase {
  const char* path;
  const char* device;  // nullptr: an ordinary name
  bool serial;
};

// COM0 and COM10 lie just outside the digits 1 to 9 and are files, while the device-space prefix
// makes COM10 a port.
const NameCase name_cases[] = {
    {"NUL", "NUL", false},
    {"nul.txt", "NUL", false},
    {"C:\\work\\Nul.tar.gz", "NUL", false},
    {"dir/con", "CON", false},
    {"PRN", "PRN", false},
    {"lpt1", "LPT1", false},
    {"LPT9.g", "LPT9", false},
    {"COM1", "COM1", true},
    {"com3.g", "COM3", true},
    {"\\\\.\\COM4", "COM4", true},
    {"\\\\.\\com12", "COM12", true},
    {"\\\\?\\COM10", "COM10", true},
    {"//./COM11", "COM11", true},
    {"\\\\.\\COM1x", nullptr, false},
    {"aux", "AUX", true},
    {"nul .txt", "NUL", false},
    {"COM1:", "COM1", true},
    {"C:NUL", "NUL", false},
    // Look-alikes that are files.
    {"COM0", nullptr, false},
    {"LPT", nullptr, false},
    {"COM10", nullptr, false},
    {"nulx.txt", nullptr, false},
    {"x.nul", nullptr, false},
    {"nul\\rodeza0.g", nullptr, false},
    {"rodeza0.g", nullptr, false},
    {"", nullptr, false},
};

TEST(ReservedDevice, WindowsDeviceNamesAreToldFromFiles) {
  for (const NameCase& c : name_cases) {
    // Puts the path into a failure's message, as the rows share the same checks.
    SCOPED_TRACE(c.path);
    std::optional<ReservedDevice> device = reserved_device(c.path);
    if (!c.device) {
      EXPECT_FALSE(device.has_value());
      continue;
    }
    // Ends the test when there is no device, because the next lines dereference the optional.
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->name, c.device);
    EXPECT_EQ(device->serial, c.serial);
  }
}

}  // namespace
}  // namespace platform
