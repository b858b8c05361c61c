# Sourced by the scripts that build the program's trees: one per
# architecture, tested and then packaged as it is, so that each is built
# once and the packages hold the very programs the tests ran.
#   tree_dir ARCH                        the tree of amd64, arm64, armhf or win64
#   configure_tree ARCH [cmake arguments]
# The scripts that test a tree add -DBUILD_TESTING=ON; scripts/package.sh
# leaves the tests as the tree has them (off in a fresh one).

tree_dir() {
  case $1 in
    amd64) echo "${VISOR_AMD64_BUILD_DIR:-build}" ;;
    arm64) echo "${VISOR_ARM64_BUILD_DIR:-build-arm64}" ;;
    armhf) echo build-armhf ;;
    win64) echo "${VISOR_WIN_BUILD_DIR:-build-win}" ;;
    *) echo "trees: no architecture \"$1\" (amd64, arm64, armhf, win64)" >&2; return 2 ;;
  esac
}

# The packages' configuration: optimised, and on Linux Debian's own flags
# for its packages (hardening included) less their optimisation and debug
# information, which the build type gives. dpkg-buildflags is dpkg-dev's.
tree_arguments() {
  local arch=$1
  tree_args=(-DCMAKE_BUILD_TYPE=Release)
  case $arch in
    arm64) tree_args+=("-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/aarch64-linux-gnu.cmake") ;;
    armhf) tree_args+=("-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/arm-linux-gnueabihf.cmake") ;;
    win64) tree_args+=("-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake"); return 0 ;;
  esac
  local flags=(DEB_HOST_ARCH="$arch" DEB_BUILD_MAINT_OPTIONS=hardening=+all
               DEB_CXXFLAGS_MAINT_STRIP="-g -O2")
  local cppflags cxxflags ldflags
  cppflags=$(env "${flags[@]}" dpkg-buildflags --get CPPFLAGS) &&
    cxxflags=$(env "${flags[@]}" dpkg-buildflags --get CXXFLAGS) &&
    ldflags=$(env "${flags[@]}" dpkg-buildflags --get LDFLAGS) || return 1
  tree_args+=("-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags")
}

# A new tree is a Ninja one; a tree made otherwise (cmake -B build) keeps
# its generator, which CMake cannot change.
configure_tree() {
  local arch=$1 dir generator=(-G Ninja)
  shift
  dir=$(tree_dir "$arch") && tree_arguments "$arch" || return
  [[ -f $dir/CMakeCache.txt ]] && generator=()
  cmake -S . -B "$dir" "${generator[@]}" "${tree_args[@]}" "$@"
}
