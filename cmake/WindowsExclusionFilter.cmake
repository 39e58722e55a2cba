# cmake -P: prints the --gtest_filter pattern of the cases the Windows suite leaves out.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/windows/Exclusions.cmake)
list(JOIN DURF_WINDOWS_EXCLUDED_CASES ":" filter)
message("${filter}")
