# The second engine (engine/gles: OpenGL ES 3.0 through GLFW, OpenAL) and
# the programs on it, for the native tree (marquee-linux) and the web tree
# (cmake/web.cmake). Expects marquee_app_native (the program over a music
# library), marquee_logic, marquee_hlsl and capture_script.

set(MARQUEE_GLES_SOURCES
  engine/gles/gl_device.cpp
  engine/gles/gl_fixed_function.cpp
  engine/gles/gl_effect_runtime.cpp
  engine/gles/gl_core.cpp
  engine/gles/gl_window.cpp
  engine/gles/gl_pictures.cpp
  engine/gles/gl_textures_sprites.cpp
  engine/gles/gl_text.cpp
  engine/gles/gl_render_pipeline.cpp
  engine/gles/gl_background_images.cpp
  engine/gles/gl_meshes.cpp
  engine/gles/gl_mesh_passes.cpp
  engine/gles/gl_effects.cpp
  engine/gles/gl_layered_window.cpp
  engine/gles/host_gles.cpp
  engine/gles/sound_output.cpp
  engine/shadow_effect.cpp
  tools/capture/capture_sound.cpp
)
add_library(marquee_gles_engine STATIC ${MARQUEE_GLES_SOURCES})
target_include_directories(marquee_gles_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(marquee_gles_engine SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(marquee_gles_engine PUBLIC marquee_logic marquee_hlsl capture_script)
