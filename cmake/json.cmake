# JSON, the hosts' answers read and --json written, by nlohmann-json
# (Debian's nlohmann-json3-dev): header-only and the same for every
# architecture, so one installed copy serves every tree. visor_json is the
# target that carries it.
add_library(visor_json INTERFACE)
if(WIN32)
  # The mingw tree searches only its own root, where no such package is.
  # Its compiler must not see the host's /usr/include (the host's C headers
  # would come before its own), so the tree gets a folder that holds only a
  # link to the library's headers.
  find_path(VISOR_JSON_HEADER_ROOT nlohmann/json.hpp
    PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(visor_json_folder ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${visor_json_folder})
  file(CREATE_LINK ${VISOR_JSON_HEADER_ROOT}/nlohmann ${visor_json_folder}/nlohmann SYMBOLIC)
  target_include_directories(visor_json SYSTEM INTERFACE ${visor_json_folder})
else()
  find_package(nlohmann_json 3.11 REQUIRED CONFIG)
  target_link_libraries(visor_json INTERFACE nlohmann_json::nlohmann_json)
endif()
# No implicit conversions: a member of the wrong type is a failed read,
# never a surprise value.
target_compile_definitions(visor_json INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0)
