# Helpers shared by the folder CMake files.

# Places a built product in the run-time folder, the way it is installed.
function(tarnel_runtime_product target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${TARNEL_RUNTIME_DIR}"
    LIBRARY_OUTPUT_DIRECTORY "${TARNEL_RUNTIME_DIR}")
endfunction()

# Registers a GoogleTest executable with CTest. Every test case runs through
# cmake/run-test.sh, which gives it its own HOME and TMPDIR and the fixed locale,
# time zone and offscreen Qt platform.
function(tarnel_add_gtest target)
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/run-test.sh")
  target_compile_definitions(${target} PRIVATE
    TARNEL_RUNTIME_DIR="${TARNEL_RUNTIME_DIR}"
    TARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
endfunction()
