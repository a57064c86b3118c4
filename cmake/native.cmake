# Native build: the authoring tool, unit tests and benchmarks.
enable_testing()
find_package(GTest REQUIRED)

add_subdirectory(tools/pack)
add_subdirectory(tools/hlsl)
add_subdirectory(tests)
add_subdirectory(tests/bench)
