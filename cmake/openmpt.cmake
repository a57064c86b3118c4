# The music library: libopenmpt and its ModPlug-compatible layer
# (libopenmpt-modplug), compiled from Debian's source packages, which
# tools/setup.sh unpacks into build/deps/src. Every tree builds the same
# sources with its own compiler: the player and the capture tool (mingw),
# the native tests and tools (64 and 32 bits) and the fuzz trees, whose
# instrumentation then reaches into the module loaders.
#
# Only libopenmpt's own decoders are built: no MP3, Vorbis, FLAC or zlib
# (modules with such samples load without them).
#
# Defines the target `modplug`: the ModPlug interface
# (<libmodplug/modplug.h>) over libopenmpt.

set(OPENMPT_SOURCE ${CMAKE_SOURCE_DIR}/build/deps/src/libopenmpt)
set(OPENMPT_MODPLUG_SOURCE ${CMAKE_SOURCE_DIR}/build/deps/src/libopenmpt-modplug)
if(NOT EXISTS ${OPENMPT_SOURCE}/libopenmpt/libopenmpt_impl.cpp OR
   NOT EXISTS ${OPENMPT_MODPLUG_SOURCE}/libopenmpt_modplug.c)
  message(FATAL_ERROR "libopenmpt's sources are missing from build/deps/src (tools/setup.sh fetches them)")
endif()

file(GLOB_RECURSE OPENMPT_FILES CONFIGURE_DEPENDS
  ${OPENMPT_SOURCE}/common/*.cpp ${OPENMPT_SOURCE}/soundlib/*.cpp
  ${OPENMPT_SOURCE}/sounddsp/*.cpp ${OPENMPT_SOURCE}/src/*.cpp)
list(APPEND OPENMPT_FILES
  ${OPENMPT_SOURCE}/libopenmpt/libopenmpt_c.cpp ${OPENMPT_SOURCE}/libopenmpt/libopenmpt_cxx.cpp
  ${OPENMPT_SOURCE}/libopenmpt/libopenmpt_ext_impl.cpp ${OPENMPT_SOURCE}/libopenmpt/libopenmpt_impl.cpp)

add_library(openmpt STATIC ${OPENMPT_FILES})
set_target_properties(openmpt PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF CXX_VISIBILITY_PRESET hidden)
target_compile_definitions(openmpt PRIVATE LIBOPENMPT_BUILD MPT_PACKAGE=true
  MPT_SVNURL="https://source.openmpt.org/svn/openmpt/tags/libopenmpt-0.6.9" MPT_SVNVERSION="18817"
  MPT_SVNDATE="2023-03-05T12:41:15.297347Z")
target_include_directories(openmpt PRIVATE ${OPENMPT_SOURCE} ${OPENMPT_SOURCE}/src ${OPENMPT_SOURCE}/common
  ${OPENMPT_SOURCE}/build/svn_version)
target_include_directories(openmpt SYSTEM INTERFACE ${OPENMPT_SOURCE})
target_compile_options(openmpt PRIVATE -w)
if(WIN32)
  target_compile_definitions(openmpt PRIVATE UNICODE _UNICODE)
  target_link_libraries(openmpt INTERFACE ole32 rpcrt4)
elseif(EMSCRIPTEN)
  # The page's program has no threads; Emscripten links its own C++ library.
else()
  find_package(Threads REQUIRED)
  # The C++ library right after it: the standard templates it calls are
  # then taken from there, not from the first object of a later archive
  # that happens to hold a copy (and brings its own needs along).
  target_link_libraries(openmpt INTERFACE Threads::Threads m stdc++)
endif()

add_library(modplug STATIC ${OPENMPT_MODPLUG_SOURCE}/libopenmpt_modplug.c)
target_include_directories(modplug SYSTEM PUBLIC ${OPENMPT_MODPLUG_SOURCE})
target_compile_definitions(modplug PUBLIC MODPLUG_STATIC)
target_compile_options(modplug PRIVATE -w)
target_link_libraries(modplug PUBLIC openmpt)
if(WIN32)
  # The layer marks its functions for export from a DLL; linked into the
  # program, that would give the executable an export table of them.
  add_custom_command(TARGET modplug POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section .drectve $<TARGET_FILE:modplug> VERBATIM)
endif()
