# Native build: the authoring tool, unit tests and benchmarks.
enable_testing()
find_package(GTest REQUIRED)

# The layers, for the native tests, over the tests' engine stand-in.
add_library(marquee_effects STATIC ${MARQUEE_EFFECTS})
target_link_libraries(marquee_effects PUBLIC marquee_logic)

add_subdirectory(tools/pack)
add_subdirectory(tools/content)
add_subdirectory(tests)
add_subdirectory(tests/bench)
