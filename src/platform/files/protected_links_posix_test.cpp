#include "platform/files/protected_links_posix.h"

#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

using test_support::TempDir;

// Links that the user nobody planted, followed by root: refused only in a
// sticky directory open to all that nobody does not own, wherever on the
// way they stand. "s" is such a directory, unless the set-up says otherwise.
TEST(ProtectedLinks, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  struct Case {
    const char* name;
    const char* setup;  // shell, in the test's directory
    const char* path;   // in the test's directory
    const char* refused_link;  // in the test's directory; nullptr when none
  };
  const Case cases[] = {
      {"another's link to a file", "mkdir -m 1777 s && touch victim &&"
       " ln -s ../victim s/f.g && chown -h nobody s/f.g", "s/f.g", "s/f.g"},
      {"another's dangling link", "mkdir -m 1777 s && ln -s ../new.g s/f.g && chown -h nobody s/f.g",
       "s/f.g", "s/f.g"},
      {"one's own link", "mkdir -m 1777 s && touch victim && ln -s ../victim s/f.g", "s/f.g",
       nullptr},
      {"the link of the directory's owner", "mkdir -m 1777 s && chown nobody s && touch victim &&"
       " ln -s ../victim s/f.g && chown -h nobody s/f.g", "s/f.g", nullptr},
      {"a directory without the sticky bit", "mkdir -m 777 s && touch victim &&"
       " ln -s ../victim s/f.g && chown -h nobody s/f.g", "s/f.g", nullptr},
      {"a sticky directory that not everyone may write", "mkdir -m 1775 s && touch victim &&"
       " ln -s ../victim s/f.g && chown -h nobody s/f.g", "s/f.g", nullptr},
      {"the second step of a chain", "mkdir -m 1777 s && touch victim && ln -s s/f.g start.g &&"
       " ln -s ../victim s/f.g && chown -h nobody s/f.g", "start.g", "s/f.g"},
      {"a directory on the way", "mkdir -m 1777 s real && ln -s ../real s/sub &&"
       " chown -h nobody s/sub", "s/sub/f.g", "s/sub"},
      {"a link that goes out and back", "mkdir -m 1777 s && mkdir s/sub && touch victim &&"
       " ln -s ../victim s/f.g && ln -s sub/../f.g s/back && chown -h nobody s/f.g",
       "s/back", "s/f.g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(test_support::run_shell(dir.path(), c.setup), 0);
    std::optional<std::string> refused = forbidden_link_on_the_way(dir.file(c.path));
    if (c.refused_link) {
      EXPECT_EQ(refused, dir.file(c.refused_link));
    } else {
      EXPECT_EQ(refused, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace platform
