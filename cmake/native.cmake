# Native build: the authoring tool, unit tests and benchmarks; or, with
# MARQUEE_FUZZ, the fuzz targets alone.
enable_testing()

find_package(PkgConfig REQUIRED)
pkg_check_modules(MODPLUG REQUIRED IMPORTED_TARGET libmodplug)

# The layers and the program's flow, for the native tests, benchmarks and
# fuzzing, over the tests' engine stand-in and fake host: the whole program
# runs headless (tests/support/headless_show.h).
add_library(marquee_effects STATIC ${MARQUEE_EFFECTS})
target_link_libraries(marquee_effects PUBLIC marquee_logic)
# The engine without a device (engine/blank): the program's host is linked
# by whoever uses it.
add_library(marquee_blank_engine STATIC engine/blank/blank_textures.cpp engine/blank/blank_display.cpp engine/blank/blank_effects.cpp
  engine/blank/blank_meshes.cpp engine/blank/blank_windows.cpp engine/blank/blank_pictures.cpp)
target_link_libraries(marquee_blank_engine PUBLIC marquee_logic marquee_hlsl)
add_library(marquee_app_native STATIC app/startup.cpp app/main_loop.cpp app/endings.cpp app/music.cpp
  app/diagnostics.cpp app/layer_report.cpp)
# The fuzz tree compiles libmodplug from Debian's source package (which
# tools/setup.sh unpacks for the Windows build) with its own flags, so that
# the fuzzer sees inside the module loaders and AddressSanitizer checks
# them (not UndefinedBehaviorSanitizer: its mixers shift negative samples
# by design); elsewhere, the packaged library.
set(MODPLUG_SOURCE ${CMAKE_SOURCE_DIR}/build/deps/src/libmodplug/src)
if(MARQUEE_FUZZ AND EXISTS ${MODPLUG_SOURCE}/sndfile.cpp)
  file(GLOB MODPLUG_FILES ${MODPLUG_SOURCE}/*.cpp)
  add_library(modplug_instrumented STATIC ${MODPLUG_FILES})
  target_include_directories(modplug_instrumented PRIVATE ${MODPLUG_SOURCE}/libmodplug)
  target_compile_definitions(modplug_instrumented PRIVATE MODPLUG_BUILD=1 HAVE_INTTYPES_H HAVE_STDINT_H
                             HAVE_MALLOC_H HAVE_SINF HAVE_SETENV)
  target_compile_options(modplug_instrumented PRIVATE -w -fno-exceptions -fno-sanitize=undefined)
  set_target_properties(modplug_instrumented PROPERTIES CXX_STANDARD 14)  # it still says `register`
  target_link_libraries(marquee_app_native PUBLIC marquee_effects modplug_instrumented m)
  target_include_directories(marquee_app_native PUBLIC ${MODPLUG_INCLUDE_DIRS})
else()
  target_link_libraries(marquee_app_native PUBLIC marquee_effects PkgConfig::MODPLUG)
endif()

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
