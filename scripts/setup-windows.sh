#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests under wine need, on
# Debian 12, only what is missing (scripts/install-missing.sh).
set -euo pipefail

# The -posix compiler: the win32-threads one has no std::mutex or std::thread.
# wine64 gives the 64-bit loader that the `wine` command starts. groff
# renders the manual as text for the zip. nlohmann-json3-dev: its headers,
# which are no architecture's, serve the mingw tree too.
exec bash "$(dirname "$0")/install-missing.sh" \
  g++-mingw-w64-x86-64-posix wine wine64 tmux googletest cmake ninja-build groff-base \
  nlohmann-json3-dev
