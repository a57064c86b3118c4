# The second engine and the Linux player on it (marquee-linux), with the
# shipped template built from content/ into the program.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLES_LIBS REQUIRED IMPORTED_TARGET glfw3 glesv2 openal)
include(cmake/gles.cmake)
target_link_libraries(marquee_gles_engine PUBLIC PkgConfig::GLES_LIBS)
set(MARQUEE_LINUX_TEMPLATE_BIN ${CMAKE_BINARY_DIR}/template.bin)
file(GLOB_RECURSE MARQUEE_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
add_custom_command(
  OUTPUT ${MARQUEE_LINUX_TEMPLATE_BIN}
  COMMAND marquee-pack build ${CMAKE_SOURCE_DIR}/content/manifest.toml -o ${MARQUEE_LINUX_TEMPLATE_BIN}
  DEPENDS ${MARQUEE_CONTENT} marquee-pack
  COMMENT "Building the template block from content/")
add_library(marquee_template_linux STATIC app/template_embedded.cpp)
target_include_directories(marquee_template_linux PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(marquee_template_linux PRIVATE MARQUEE_TEMPLATE_BIN=${MARQUEE_LINUX_TEMPLATE_BIN})
set_source_files_properties(app/template_embedded.cpp PROPERTIES OBJECT_DEPENDS ${MARQUEE_LINUX_TEMPLATE_BIN})
add_executable(marquee-linux engine/gles/player_main.cpp)
target_link_libraries(marquee-linux PRIVATE "$<LINK_GROUP:RESCAN,marquee_app_native,marquee_gles_engine,marquee_effects,marquee_logic>"
  marquee_template_linux)
add_subdirectory(tests/gles)
