# Helpers shared by the folder CMake files.

# Places a built product in the run-time folder, the way it is installed.
function(tarnel_runtime_product target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${TARNEL_RUNTIME_DIR}"
    LIBRARY_OUTPUT_DIRECTORY "${TARNEL_RUNTIME_DIR}")
endfunction()

# Registers a GoogleTest executable with CTest. Every test case runs through
# cmake/run-test.sh, which gives it its own HOME and TMPDIR and the fixed locale,
# time zone and offscreen Qt platform. Each case carries the label of its top folder
# ("storage", "core", ...); the executables of the folders in TARNEL_SANITIZED_FOLDERS
# are built by the target sanitized_tests, and the sanitizer pass (scripts/test.sh) runs
# the cases whose label matches the file sanitized-labels.txt of the build folder.
function(tarnel_add_gtest target)
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/run-test.sh")
  target_compile_definitions(${target} PRIVATE
    TARNEL_RUNTIME_DIR="${TARNEL_RUNTIME_DIR}"
    TARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  file(RELATIVE_PATH sRel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" sFolder "${sRel}")
  if(sFolder IN_LIST TARNEL_SANITIZED_FOLDERS)
    add_dependencies(sanitized_tests ${target})
  endif()
  # One label only: a list does not survive the way into the generated test file.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${sFolder}" ${ARGN})
endfunction()
