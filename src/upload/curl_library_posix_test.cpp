// The sending's libcurl, loaded at run time: a machine without it is told
// which package to install before anything is generated.

#include "upload/curl_library_posix.h"

#include <gtest/gtest.h>

#include "upload/http_exchange.h"

namespace {

TEST(CurlLibrary, AMissingLibraryNamesThePackageToInstall) {
  struct Case {
    const char* library;
    const char* why;
  };
  const Case cases[] = {
      {"libcurl-visor-absent.so.4", "no such library"},
      {"libm.so.6", "a library without libcurl's functions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(upload::curl_library_missing(c.library),
              std::string("la biblioth\xE8que ") + c.library +
                  " manque; installez le paquet libcurl4 (apt install libcurl4)");
  }
}

TEST(CurlLibrary, TheSystemsOwnLoads) {
  // The build needs libcurl's headers, whose package brings the library.
  EXPECT_EQ(upload::system_exchange_missing(), "");
}

}  // namespace
