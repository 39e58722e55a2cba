# The round-trip-counting proxy the office tests and the server benchmarks put in front of the
# PostgreSQL server: the library wire_proxy and the program wire-proxy. Included by tests/ and
# by bench/, whichever comes first.
include_guard(GLOBAL)
find_package(Threads REQUIRED)
add_library(wire_proxy STATIC ${CMAKE_CURRENT_LIST_DIR}/WireProxy.cpp)
target_include_directories(wire_proxy PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(wire_proxy PUBLIC Threads::Threads $<$<PLATFORM_ID:Windows>:ws2_32>)
set_target_properties(wire_proxy PROPERTIES AUTOMOC OFF)
add_executable(wire-proxy ${CMAKE_CURRENT_LIST_DIR}/wire_proxy_main.cpp)
target_link_libraries(wire-proxy PRIVATE wire_proxy)
set_target_properties(wire-proxy PROPERTIES AUTOMOC OFF)
