# The web tree (build/web, Debian's Emscripten): the program of the web
# page, marquee-web.js and marquee-web.wasm, on the second engine through
# WebGL 2 (GLFW and OpenAL are Emscripten's own, nothing is downloaded),
# with the music library compiled from Debian's sources by emcc.
# `marquee-pack web` puts them beside the page and the template.
include(cmake/program_over_music.cmake)
include(cmake/gles.cmake)

add_executable(marquee-web engine/gles/player_main.cpp)
set_target_properties(marquee-web PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# (wasm-ld, like lld, needs no archive order.)
target_link_libraries(marquee-web PRIVATE marquee_app_native marquee_gles_engine marquee_effects marquee_logic)
# The program runs its own frame loop: each frame waits for the browser's
# next animation frame (Asyncify). The page starts it (callMain) once the
# template is in the program's file system.
target_link_options(marquee-web PRIVATE
  -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  "-sEXPORTED_FUNCTIONS=['_main','_MarqueeRequestClose']")
