# CLI11 parses kestrano-host's command line. It is header-only; Debian's
# libcli11-dev puts it in /usr/include, which a cross compiler must not see as a
# whole (the build machine's C headers would shadow its own), so the CLI folder
# alone is copied into the tree and included from there, the same in all trees.
find_path(KESTRANO_CLI11_ROOT CLI/CLI.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH)
if(NOT KESTRANO_CLI11_ROOT)
    message(FATAL_ERROR "CLI11 (CLI/CLI.hpp) not found: scripts/install-deps.sh installs libcli11-dev")
endif()
file(COPY ${KESTRANO_CLI11_ROOT}/CLI DESTINATION ${CMAKE_BINARY_DIR}/cli11)
add_library(kestrano_cli11 INTERFACE)
target_include_directories(kestrano_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)
