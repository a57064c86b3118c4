# Windows build: the player marquee.exe and the capture tool.
#
# MARQUEE_PACK      the native authoring tool, which builds the shipped
#                   template block from content/ at build time

set(MARQUEE_PACK "" CACHE FILEPATH "native marquee-pack that builds the template block")
if(NOT MARQUEE_PACK)
  message(FATAL_ERROR "set MARQUEE_PACK to the native marquee-pack (build the native tree first)")
endif()

add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
add_compile_options(-fno-strict-aliasing)

include(cmake/openmpt.cmake)

# The shipped template block, built from content/ by the authoring tool.
file(GLOB_RECURSE MARQUEE_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set(MARQUEE_TEMPLATE_BIN ${CMAKE_BINARY_DIR}/template.bin)
add_custom_command(
  OUTPUT ${MARQUEE_TEMPLATE_BIN}
  COMMAND ${MARQUEE_PACK} build ${CMAKE_SOURCE_DIR}/content/manifest.toml -o ${MARQUEE_TEMPLATE_BIN}
  DEPENDS ${MARQUEE_CONTENT} ${MARQUEE_PACK}
  COMMENT "Building the template block from content/")
add_custom_target(template_block DEPENDS ${MARQUEE_TEMPLATE_BIN})

add_library(marquee_template STATIC app/template_embedded.cpp)
target_include_directories(marquee_template PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(marquee_template PRIVATE MARQUEE_TEMPLATE_BIN=${MARQUEE_TEMPLATE_BIN})
set_source_files_properties(app/template_embedded.cpp PROPERTIES OBJECT_DEPENDS ${MARQUEE_TEMPLATE_BIN})
add_dependencies(marquee_template template_block)

# The program: start-up, main loop, engine and effects. The host layer is
# linked separately: the player's or the capture tool's.
add_library(marquee_program STATIC
  app/startup.cpp
  app/endings.cpp
  app/main_loop.cpp
  app/music.cpp
  app/diagnostics.cpp
  app/layer_report.cpp
  ${MARQUEE_EFFECTS}
  engine/background_images.cpp
  engine/core.cpp
  engine/core_reset.cpp
  engine/core_window.cpp
  engine/draw_queues.cpp
  engine/effects.cpp
  engine/effect_runtime.cpp
  engine/effect_device_states.cpp
  engine/engine_end.cpp
  engine/gdiplus_decoder.cpp
  engine/input_devices.cpp
  engine/layered_window.cpp
  engine/meshes.cpp
  engine/device_mesh.cpp
  engine/model_loading.cpp
  engine/mesh_passes.cpp
  engine/shadow_effect.cpp
  engine/sound_buffer.cpp
  engine/entity_matrices.cpp
  engine/render_states.cpp
  engine/render_pipeline.cpp
  engine/text.cpp
  engine/font_atlas.cpp
  engine/sprite_batch.cpp
  engine/textures_sprites.cpp
  engine/picture_texture.cpp
  engine/surface_copy.cpp
  engine/texture_shaders.cpp
)
target_link_libraries(marquee_program PUBLIC marquee_logic marquee_hlsl marquee_x_reader modplug
  d3d9 dinput8 dxguid dsound winmm gdi32 ole32 uuid shell32 user32)

set(MARQUEE_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# The shipped programs carry no debug sections or symbols: they go to NAME.exe.debug
# beside the program, which a debugger finds through the program's link.
function(marquee_split_debug target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

add_executable(marquee WIN32 app/main.cpp engine/host_player.cpp engine/host_sound.cpp engine/host_files.cpp)
target_link_libraries(marquee PRIVATE marquee_program marquee_template)
target_link_options(marquee PRIVATE ${MARQUEE_STATIC_RUNTIME})
marquee_split_debug(marquee)

add_executable(marquee-capture
  tools/capture/capture_main.cpp
  tools/capture/host_capture.cpp
  tools/capture/capture_sound.cpp
  tools/capture/live_run.cpp
  engine/host_files.cpp tools/capture/heap_count.cpp)
target_link_libraries(marquee-capture PRIVATE marquee_program marquee_template capture_script marquee_png_encoding)
target_link_options(marquee-capture PRIVATE ${MARQUEE_STATIC_RUNTIME})
marquee_split_debug(marquee-capture)

# Programs the Wine tests run.
add_executable(leave-mark WIN32 tests/wine/leave_mark.cpp)
target_link_options(leave-mark PRIVATE ${MARQUEE_STATIC_RUNTIME})
add_executable(engine-scenes tests/wine/engine_scenes.cpp tests/wine/scenes_3d.cpp tests/wine/scenes_effects.cpp tests/wine/scenes_textures.cpp tests/support/shader_probe.cpp tools/capture/host_capture.cpp
  tools/capture/capture_sound.cpp tools/capture/live_run.cpp engine/host_files.cpp tools/capture/heap_count.cpp)
# The scenes compare some of the engine's results with D3DX's, under Wine.
target_link_libraries(engine-scenes PRIVATE marquee_program marquee_template capture_script marquee_png_encoding
  model_writers d3dx9_43)
target_link_options(engine-scenes PRIVATE ${MARQUEE_STATIC_RUNTIME})
add_executable(close-window tests/wine/close_window.cpp)
target_link_options(close-window PRIVATE ${MARQUEE_STATIC_RUNTIME})
add_executable(host-threads tests/wine/host_threads.cpp engine/host_player.cpp engine/host_sound.cpp engine/host_files.cpp)
target_link_libraries(host-threads PRIVATE marquee_program marquee_template)
target_link_options(host-threads PRIVATE ${MARQUEE_STATIC_RUNTIME})
add_executable(picture-loader tests/wine/picture_loader.cpp)
target_link_libraries(picture-loader PRIVATE d3dx9_43 d3d9)
target_link_options(picture-loader PRIVATE ${MARQUEE_STATIC_RUNTIME})

# Benchmark programs (tests/bench).
add_executable(minimal-device tests/bench/minimal_device.cpp)
target_link_libraries(minimal-device PRIVATE d3d9 psapi)
target_link_options(minimal-device PRIVATE ${MARQUEE_STATIC_RUNTIME})
add_executable(bare-exit tests/bench/bare_exit.cpp)
target_link_libraries(bare-exit PRIVATE d3d9 dinput8 dxguid dsound)
target_link_options(bare-exit PRIVATE ${MARQUEE_STATIC_RUNTIME})
add_executable(present-memory tests/bench/present_memory.cpp)
target_link_libraries(present-memory PRIVATE d3d9 psapi)
target_link_options(present-memory PRIVATE ${MARQUEE_STATIC_RUNTIME})
