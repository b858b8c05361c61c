// The built program on Windows: names outside the ANSI code page, devices.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "process/child_process.h"
#include "test_support.h"
#include "platform/wide_text_win32.h"

namespace {

// The program with |arguments|, then the known file's values.
std::vector<std::string> command(std::vector<std::string> arguments) {
  const std::vector<std::string>& usual = e2e_support::usual_arguments();
  arguments.insert(arguments.end(), usual.begin(), usual.end());
  return e2e_support::with_program(std::move(arguments));
}

std::filesystem::path from_utf8(const std::string& utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::vector<std::u8string> entries_of(const std::string& directory) {
  std::vector<std::u8string> names;
  for (const auto& entry : std::filesystem::directory_iterator(from_utf8(directory)))
    names.push_back(entry.path().filename().u8string());
  return names;
}

TEST(CommandLineExeOnWindows, NameOutsideTheAnsiCodePageWorks) {
  test_support::TempDir dir;
  // Latin, Greek and Japanese letters: no single code page holds them all.
  const std::string name = "visi\xC3\xA8re-\xCE\xB1-\xE6\x97\xA5.g";
  test_process::ChildRun run = test_process::run_child(command({"--output", dir.path() + "\\" + name}));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::u8string> entries = entries_of(dir.path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0] == std::u8string(u8"visi\u00e8re-\u03b1-\u65e5.g"));
  EXPECT_EQ(std::filesystem::file_size(from_utf8(dir.path() + "\\" + name)),
            test_support::known_file().bytes);
}

TEST(CommandLineExeOnWindows, DeviceIsWrittenInPlace) {
  test_support::TempDir dir;
  // The device by its plain name and inside a directory: neither becomes a
  // file, and no temporary file is left beside it.
  for (const std::string& device : {std::string("NUL"), dir.path() + "\\NUL"}) {
    test_process::ChildRun run = test_process::run_child(command({"--output", device}));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0) << device;
    EXPECT_TRUE(entries_of(dir.path()).empty()) << device;
  }
}

// The unix path that this wine prefix maps |port| to, as a Windows path
// (Z: is the unix root); empty where the port is not mapped so.
std::string mapped_port(const wchar_t* port) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Wine\\Ports", port, RRF_RT_REG_SZ, nullptr,
                   value, &size) != ERROR_SUCCESS)
    return {};
  std::string unix_path = platform::utf8_from_wide(value);
  if (unix_path.empty() || unix_path[0] != '/' || unix_path.rfind("/dev/", 0) == 0) return {};
  std::string windows_path = "Z:" + unix_path;
  for (char& c : windows_path)
    if (c == '/') c = '\\';
  return windows_path;
}

struct DeviceRun {
  test_process::ChildRun run;
  std::string errors;
};

DeviceRun run_to(const std::string& output) {
  test_support::TempDir logs;
  const std::string errors_path = logs.file("errors.txt");
  DeviceRun result{test_process::run_child(command({"--output", output}), {}, errors_path), {}};
  result.errors = test_support::read_file(errors_path);
  return result;
}

TEST(CommandLineExeOnWindows, ADeviceNameIsWrittenAsADeviceAndSaidSo) {
  test_support::TempDir dir;
  for (const std::string& output : {std::string("nul.txt"), dir.path() + "\\Nul.g"}) {
    SCOPED_TRACE(output);
    DeviceRun device = run_to(output);
    ASSERT_TRUE(device.run.started);
    EXPECT_EQ(device.run.exit_code, 0) << device.errors;
    EXPECT_NE(device.errors.find("\xC3\xA9" "crit sur le p\xC3\xA9riph\xC3\xA9rique NUL ("),
              std::string::npos)
        << device.errors;
    EXPECT_TRUE(entries_of(dir.path()).empty());
  }
}

// COM1 and LPT1 are mapped to files of the test's wine prefix by
// scripts/windows-test.sh; nothing here runs on a port of the machine.
TEST(CommandLineExeOnWindows, SerialPortsAndFailingDevicesAreRefusedBeforeGenerating) {
  const std::string com1 = mapped_port(L"COM1");
  const std::string lpt1 = mapped_port(L"LPT1");
  if (com1.empty() || lpt1.empty() || !std::filesystem::exists(from_utf8(com1)) ||
      std::filesystem::exists(from_utf8(lpt1)))
    GTEST_SKIP() << "COM1 and LPT1 are not mapped to this prefix's files (windows-test.sh does it)";
  struct RefusalCase {
    std::string output;
    const char* in_errors;
  };
  test_support::TempDir dir;
  const RefusalCase cases[] = {
      {"COM1", "--print COM1"},
      {dir.path() + "\\com1.g", "--print COM1"},
      {"AUX", "--print AUX"},
      {"LPT1", "LPT1 ne peut recevoir le fichier"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.output);
    DeviceRun refused = run_to(c.output);
    ASSERT_TRUE(refused.run.started);
    EXPECT_EQ(refused.run.exit_code, 1);
    EXPECT_NE(refused.errors.find(c.in_errors), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find("lignes"), std::string::npos) << refused.errors;
    EXPECT_TRUE(entries_of(dir.path()).empty());
  }
  // The serial port was never written to.
  EXPECT_EQ(std::filesystem::file_size(from_utf8(com1)), 0u);
}

TEST(CommandLineExeOnWindows, AMissingDirectoryIsSaidSo) {
  test_support::TempDir dir;
  for (const std::string& output : {dir.path() + "\\zz\\", dir.path() + "\\zz/",
                                    dir.path() + "\\zz\\rodeza0.g"}) {
    SCOPED_TRACE(output);
    DeviceRun refused = run_to(output);
    ASSERT_TRUE(refused.run.started);
    EXPECT_EQ(refused.run.exit_code, 1);
    EXPECT_NE(refused.errors.find("zz n'existe pas"), std::string::npos) << refused.errors;
    EXPECT_TRUE(entries_of(dir.path()).empty());
  }
}

// The DACL of |path| in SDDL, empty where the system keeps none.
std::string dacl_of(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(platform::wide_from_utf8(path).c_str(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return {};
  LPWSTR text = nullptr;
  std::string sddl;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    sddl = platform::utf8_from_wide(text);
    LocalFree(text);
  }
  LocalFree(descriptor);
  return sddl;
}

TEST(CommandLineExeOnWindows, AReplacedFileKeepsItsAccessRights) {
  test_support::TempDir dir;
  const std::string target = dir.path() + "\\rodeza0.g";
  test_support::write_file(target, "previous");
  // Not what the directory hands down: protected, with an entry of its own.
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FA;;;WD)(A;;FR;;;BU)", SDDL_REVISION_1, &wanted, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  GetSecurityDescriptorDacl(wanted, &present, &acl, &defaulted);
  DWORD set = SetNamedSecurityInfoW(platform::wide_from_utf8(target).data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr);
  LocalFree(wanted);
  const std::string before = dacl_of(target);
  if (set != ERROR_SUCCESS || before.empty())
    GTEST_SKIP() << "this file system keeps no access rights";
  test_process::ChildRun run = test_process::run_child(command({"--output", target}));
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_GT(std::filesystem::file_size(from_utf8(target)), 8u);  // no longer "previous"
  EXPECT_EQ(dacl_of(target), before);
}

}  // namespace
