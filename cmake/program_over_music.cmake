# The layers (marquee_effects) and the program's flow over the music
# library (marquee_app_native), for the trees whose engine is linked by the
# program that uses them: the native tree (the tests' engine stand-in, the
# second engine) and the web tree (the second engine).
include(cmake/openmpt.cmake)
add_library(marquee_effects STATIC ${MARQUEE_EFFECTS})
target_link_libraries(marquee_effects PUBLIC marquee_logic)
add_library(marquee_app_native STATIC app/startup.cpp app/main_loop.cpp app/endings.cpp app/music.cpp
  app/diagnostics.cpp app/layer_report.cpp)
# The music library is compiled with the tree's own flags: in the fuzz
# tree the fuzzer sees inside the module loaders, and the sanitizers check
# them.
target_link_libraries(marquee_app_native PUBLIC marquee_effects modplug)
