# Native build: the authoring tool, unit tests and benchmarks; or, with
# MARQUEE_FUZZ, the fuzz targets alone.
enable_testing()

# The layers and the program's flow, for the native tests, benchmarks and
# fuzzing, over the tests' engine stand-in and fake host: the whole program
# runs headless (tests/support/headless_show.h).
include(cmake/program_over_music.cmake)
# The engine without a device (engine/blank): the program's host is linked
# by whoever uses it.
add_library(marquee_blank_engine STATIC engine/blank/blank_textures.cpp engine/blank/blank_display.cpp engine/blank/blank_effects.cpp
  engine/blank/blank_meshes.cpp engine/blank/blank_windows.cpp engine/blank/blank_pictures.cpp)
target_link_libraries(marquee_blank_engine PUBLIC marquee_logic marquee_hlsl)

if(MARQUEE_FUZZ)
  add_subdirectory(tools/pack)
  add_subdirectory(tools/content)
  add_subdirectory(tests/fuzz)
  return()
endif()

find_package(GTest REQUIRED)
add_subdirectory(tools/pack)
add_subdirectory(tools/content)
add_subdirectory(tools/hlsl)
add_subdirectory(tools/damage)
add_subdirectory(tests)
# The 32-bit tree (build/native32, cmake/linux-i386.cmake) runs the
# platform-free tests as the player runs that code; the benchmarks, the Wine
# tests (which run the 32-bit player itself) and the Linux player on the
# second engine are the 64-bit tree's.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_subdirectory(tests/bench)
  include(cmake/linux_player.cmake)
endif()
