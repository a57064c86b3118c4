# Native build: the authoring tool, unit tests and benchmarks.
enable_testing()
find_package(GTest REQUIRED)

add_subdirectory(tools/pack)

# The shipped model's generator (content/models/cog.3ds).
add_executable(marquee-make-model tools/content/make_shipped_model.cpp)
target_link_libraries(marquee-make-model PRIVATE model_writers)
set_target_properties(marquee-make-model PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_subdirectory(tests)
add_subdirectory(tests/bench)
