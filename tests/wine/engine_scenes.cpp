// engine-scenes.exe: small scenes that drive the 2D engine directly, run
// with the capture tool's host layer (virtual clock, PNG frames, report).
//
//   engine-scenes.exe SCENE --out DIR [-e SCRIPT-LINE]...
//
// Each scene opens a 320 x 240 window, sets up its sprites and draws frames
// until the script's last frame. The tests look at the pictures.
#include <windows.h>
#include <d3dx9.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/background_images.h"
#include "engine/engine_state.h"
#include "engine/host.h"
#include "engine/input_devices.h"
#include "engine/layered_window.h"
#include "engine/render_pipeline.h"
#include "engine/text.h"
#include "engine/text_layout.h"
#include "engine/textures_sprites.h"
#include "tools/capture/capture_script.h"
#include "tools/capture/host_capture.h"

// The 3D scenes (scenes_3d.cpp), the effect scenes (scenes_effects.cpp)
// and the texture scenes (scenes_textures.cpp).
const std::map<std::string, std::function<void()>>& Scenes3d();
const std::map<std::string, std::function<void()>>& ScenesEffects();
const std::map<std::string, std::function<void()>>& ScenesTextures();

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// A texture whose pixels come from `colour_at`.
Handle PatternTexture(int width, int height, const std::function<uint32_t(int, int)>& colour_at) {
  const Handle texture = CreateTexture(width, height, 0);
  auto* record = engine.textures.Find(texture);
  D3DLOCKED_RECT locked;
  if (record && SUCCEEDED(record->texture->LockRect(0, &locked, nullptr, 0))) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < width; ++x) row[x] = colour_at(x, y);
    }
    record->texture->UnlockRect(0);
  }
  return texture;
}

Handle SolidSprite(int width, int height, uint32_t colour) { return CreateSprite(CreateTexture(width, height, colour)); }

// The colour of frame f on the test strips.
uint32_t FrameColour(int f) {
  static const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                     0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF, 0xFF808080};
  return colours[f % 8];
}

// A strip of 16 x 16 frames, `per_row` to a row, each one colour.
Handle StripSprite(int per_row, int rows) {
  const Handle texture =
      PatternTexture(16 * per_row, 16 * rows, [per_row](int x, int y) { return FrameColour(y / 16 * per_row + x / 16); });
  return CreateSprite(texture);
}

// A PNG of the pixels (0xAARRGGBB, not premultiplied), written by D3DX.
std::string PngOf(int width, int height, const std::vector<uint32_t>& pixels) {
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(engine.device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                        nullptr)))
    return "";
  D3DLOCKED_RECT locked;
  std::string png;
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[static_cast<size_t>(y) * width],
                  static_cast<size_t>(width) * 4);
    surface->UnlockRect();
    ID3DXBuffer* buffer = nullptr;
    if (SUCCEEDED(D3DXSaveSurfaceToFileInMemory(&buffer, D3DXIFF_PNG, surface, nullptr, nullptr))) {
      png.assign(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
      buffer->Release();
    }
  }
  surface->Release();
  return png;
}

// The report line of one decode: whether the picture is valid, its size
// and pixels, and whether GDI+ is still loaded afterwards. True for a valid
// picture.
bool ReportDecode(const std::string& what, const std::string& png) {
  const OverlayImage image = DecodeOverlayPicture(png.data(), static_cast<int>(png.size()));
  std::string line = what + " valid " + (image.pixels ? "1" : "0") + " gdiplus_loaded " +
                     (GetModuleHandleA("gdiplus.dll") ? "1" : "0") + " size " + std::to_string(image.width) + "x" +
                     std::to_string(image.height);
  char pixel[16];
  for (int i = 0; image.pixels && i < image.width * image.height; ++i) {
    std::snprintf(pixel, sizeof pixel, " %08x", image.pixels[i]);
    line += pixel;
  }
  AddReportLine(line);
  return image.pixels != nullptr;
}

// Runs frames for ever; the capture host ends the run after its last frame.
[[noreturn]] void Run(const std::function<void(int frame)>& queue_frame) {
  for (int frame = 1;; ++frame) {
    queue_frame(frame);
    RenderWorld();
    Flip();
  }
}

// Green B made first, red A second; with `raise_b`, SetDrawOrder puts B
// last. A's two requests are queued before B's one.
[[noreturn]] void ListOrderScene(bool raise_b) {
  const Handle b = SolidSprite(60, 60, kGreen);
  const Handle a = SolidSprite(60, 60, kRed);
  if (raise_b) SetDrawOrder(b, 1);
  Run([&](int) {
    DrawSprite(a, 20, 20, 255);
    DrawSprite(a, 100, 20, 255);
    DrawSprite(b, 50, 50, 255);
  });
}

// Reports the largest value `value` has had, as "name N".
void ReportPeak(const char* name, size_t value, size_t& peak) {
  if (value <= peak) return;
  peak = value;
  AddReportLine(std::string(name) + " " + std::to_string(peak));
}

// The pixels of level 0 of a texture, row by row.
std::vector<uint32_t> TexturePixels(Handle texture) {
  std::vector<uint32_t> pixels;
  TextureRecord* record = engine.textures.Find(texture);
  D3DLOCKED_RECT locked;
  if (!record || FAILED(record->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return pixels;
  for (int y = 0; y < record->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
    pixels.insert(pixels.end(), row, row + record->width);
  }
  record->texture->UnlockRect(0);
  return pixels;
}

using Scene = std::function<void()>;

const std::map<std::string, Scene> kScenes = {
    // Sprite-list order wins over queue order: B is made first, then A; two
    // requests of A are queued before the one of B, yet A lies on top.
    {"list_order", [] { ListOrderScene(false); }},
    {"list_order_raised", [] { ListOrderScene(true); }},
    // Opaque black becomes transparent, in a picture loaded from memory and
    // in a texture turned into a sprite.
    {"colour_key",
     [] {
       SetClearColor(0x0000FF);  // red
       const Handle pattern = PatternTexture(40, 40, [](int x, int) { return x < 20 ? kOpaqueBlack : kWhite; });
       IDirect3DSurface9* surface = nullptr;
       ID3DXBuffer* png = nullptr;
       engine.textures.Find(pattern)->texture->GetSurfaceLevel(0, &surface);
       D3DXSaveSurfaceToFileInMemory(&png, D3DXIFF_PNG, surface, nullptr, nullptr);
       surface->Release();
       const Handle loaded = LoadSpriteFromMemory(png->GetBufferPointer(), static_cast<int>(png->GetBufferSize()));
       const Handle made = SolidSprite(40, 40, kOpaqueBlack);
       Run([&](int) {
         DrawSprite(loaded, 10, 10, 255);
         DrawSprite(made, 100, 10, 255);
       });
     }},
    // ScaleSprite (200, 50) at angle 0: twice as wide, half as high, the
    // top-left corner at the drawing position.
    {"scale",
     [] {
       const Handle s = SolidSprite(40, 40, kWhite);
       ScaleSprite(s, 200, 50);
       Run([&](int) { DrawSprite(s, 100, 100, 255); });
     }},
    // A quarter turn about the scaled centre: an 80 x 20 bar drawn at
    // (100, 100) has its centre at (140, 110) and stands upright there.
    {"rotate",
     [] {
       const Handle s = SolidSprite(80, 20, kWhite);
       RotateSprite(s, 90);
       Run([&](int) { DrawSprite(s, 100, 100, 255); });
     }},
    // Additive blending (ONE, ONE) of red over green gives yellow; the
    // out-of-range source 0 keeps ONE and the destination becomes ONE.
    {"blend",
     [] {
       const Handle green = SolidSprite(60, 60, kGreen);
       const Handle red = SolidSprite(60, 60, kRed);
       const Handle red2 = SolidSprite(60, 60, kRed);
       SetSpriteBlend(red, D3DBLEND_ONE, D3DBLEND_ONE);
       SetSpriteBlend(red2, D3DBLEND_ONE, D3DBLEND_ONE);
       SetSpriteBlend(red2, 0, 14);  // both out of range: nothing changes
       Run([&](int) {
         DrawSprite(green, 20, 20, 255);
         DrawSprite(green, 120, 20, 255);
         DrawSprite(red, 20, 20, 255);
         DrawSprite(red2, 120, 20, 255);
       });
     }},
    {"blend_partial",
     [] {
       const Handle green = SolidSprite(60, 60, kGreen);
       const Handle red = SolidSprite(60, 60, kRed);
       SetSpriteBlend(red, 0, D3DBLEND_ONE);  // source stays SRCALPHA, destination ONE
       Run([&](int) {
         DrawSprite(green, 20, 20, 255);
         DrawSprite(red, 20, 20, 255);
       });
     }},
    // Frame 5 of a 4-per-row strip, chosen by the draw call, is column 1 of
    // row 1.
    {"frame_choice",
     [] {
       const Handle s = StripSprite(4, 2);
       SetSpriteAnimation(s, 8, 0, 16, 16);
       Run([&](int) { DrawSpriteEx(s, 50, 50, 255, 5); });
     }},
    // A running animation drawn three times a frame advances one frame per
    // pass: the first request shows the frame before the step, the later
    // ones the frame after it.
    {"animation_pass",
     [] {
       const Handle s = StripSprite(4, 2);
       SetSpriteAnimation(s, 8, 120, 16, 16);  // a step on every pass at 60 frames per second
       Run([&](int) {
         DrawSprite(s, 20, 20, 255);
         DrawSprite(s, 60, 20, 255);
         DrawSprite(s, 100, 20, 255);
       });
     }},
    // ScrollTexture (t, 0, 1) turns columns A B C D into B C D A.
    {"scroll",
     [] {
       const Handle s = CreateSprite(PatternTexture(4, 4, [](int x, int) { return FrameColour(x); }));
       ScrollTexture(SpriteTexture(s), 0, 1);
       ScaleSprite(s, 1000, 1000);
       Run([&](int) { DrawSprite(s, 0, 0, 255); });
     }},
    // A sprite queued before RenderToTexture lands in the texture, not on
    // the screen: frame 1 shows only the clear colour; frame 2 the render
    // target copied to the screen (a red square at 10, 10); frame 3 the
    // managed texture drawn as a sprite (green, a red square at 200, 10).
    {"render_to_texture",
     [] {
       SetClearColor(0xFF0000);  // blue
       const Handle target = CreateTargetTexture();
       const Handle managed = CreateTexture(320, 240, kGreen);
       const Handle red = SolidSprite(40, 40, kRed);
       const Handle show = CreateSprite(managed);
       for (int frame = 1;; ++frame) {
         if (frame == 1) {
           DrawSprite(red, 10, 10, 255);
           RenderToTexture(target);
           DrawSprite(red, 200, 10, 255);
           RenderToTexture(managed);
         }
         if (frame == 3) DrawSprite(show, 0, 0, 255);
         RenderWorld();
         if (frame == 2) CopyTextureToBackBuffer(target);
         Flip();
       }
     }},
    // A host picture (a GDI bitmap): green top half, blue bottom half.
    {"texture_from_image",
     [] {
       BITMAPINFO info{};
       info.bmiHeader.biSize = sizeof info.bmiHeader;
       info.bmiHeader.biWidth = 40;
       info.bmiHeader.biHeight = -20;  // top-down
       info.bmiHeader.biPlanes = 1;
       info.bmiHeader.biBitCount = 32;
       void* bits = nullptr;
       HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
       for (int y = 0; y < 20; ++y)
         for (int x = 0; x < 40; ++x) static_cast<uint32_t*>(bits)[y * 40 + x] = y < 10 ? 0x00FF00 : 0x0000FF;
       const Handle s = CreateSprite(TextureFromImage(bitmap));
       Run([&](int) { DrawSprite(s, 10, 10, 255); });
     }},
    // Quadrants red, green / blue, yellow: CopyTextureRect takes the green
    // one; ResizeTexture stretches a 4 x 4 copy to 40 x 40.
    {"copy_and_resize",
     [] {
       const auto quadrants = [](int size) {
         return PatternTexture(size, size, [size](int x, int y) {
           return FrameColour((y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0));
         });
       };
       const Handle copied = CreateSprite(CopyTextureRect(quadrants(40), 20, 0, 20, 20));
       const Handle small = quadrants(4);
       ResizeTexture(small, 40, 40);
       const Handle resized = CreateSprite(small);
       Run([&](int) {
         DrawSprite(copied, 10, 10, 255);
         DrawSprite(resized, 100, 10, 255);
       });
     }},
    // Frame 1 draws a red square and grabs the back buffer; frame 2 clears
    // blue and copies the grabbed picture back.
    {"grab",
     [] {
       const Handle target = CreateTargetTexture();
       const Handle red = SolidSprite(40, 40, kRed);
       for (int frame = 1;; ++frame) {
         SetClearColor(frame == 1 ? 0x000000 : 0xFF0000);
         if (frame == 1) DrawSprite(red, 10, 10, 255);
         RenderWorld();
         if (frame == 1) GrabBackBuffer(target);
         if (frame == 2) CopyTextureToBackBuffer(target);
         Flip();
       }
     }},
    // Results of the operations, one square each along the top: green when
    // the result is the expected one, red when not.
    {"results",
     [] {
       const Handle texture = CreateTexture(64, 32, kWhite);
       const Handle sprite = SolidSprite(64, 32, kWhite);
       const Handle strip = StripSprite(4, 2);
       SetSpriteAnimation(strip, 8, 0, 16, 16);
       const Handle bogus = 12345;
       const Handle narrow = CreateTexture(160, 240, kWhite);  // other width, same height as the screen
       const Handle short_one = CreateTexture(320, 120, kWhite);
       const bool checks[] = {
           TextureWidth(texture) == 64 && TextureHeight(texture) == 32,
           SpriteWidth(sprite) == 64 && SpriteHeight(sprite) == 32 && SpriteTexture(sprite) != 0,
           TextureWidth(bogus) == 0 && SpriteWidth(bogus) == 0 && SpriteTexture(bogus) == 0,
           ScaleSprite(bogus, 1, 1) == 0 && RotateSprite(bogus, 1) == 0 && TurnSprite(bogus, 1) == 0,
           DrawSprite(bogus, 0, 0, 255) == 0 && DrawSpriteEx(bogus, 0, 0, 255, 1) == 0 && engine.sprite_queue.empty(),
           SetDrawOrder(bogus, 1) == 0 && SetDrawOrder(sprite, 2) == 0 && SetDrawOrder(sprite, 0) == 1,
           CreateSprite(bogus) == 0 && CopyTextureRect(bogus, 0, 0, 1, 1) == 0 && ResizeTexture(bogus, 2, 2) == 0,
           ScrollTexture(bogus, 1, 1) == 0 && ScrollTexture(texture, 1000, -999) == 1,
           SetSpriteFrame(strip, 99) == 1 && SpriteFrame(strip) == 7,
           SetSpriteFrame(strip, -3) == 1 && SpriteFrame(strip) == 0,
           SetSpriteAnimDirection(strip, 2) == 0 && SetSpriteAnimDirection(strip, -1) == 1,
           SetSpriteBlend(sprite, 0, 99) == 1 && SetSpriteBlend(bogus, 1, 1) == 0,
           RGBA(0x1FF, 2, 3, 4) == 0xFF020304u,
           LoadTextureFromMemory("not a picture", 13, 0) == 0 && engine.last_error_code == 0,
           LoadSpriteFromMemory(nullptr, 0) == 0,
           GrabBackBuffer(narrow) == 0 && GrabBackBuffer(short_one) == 1 && GrabBackBuffer(bogus) == 0,
           CopyTextureToBackBuffer(bogus) == 0 && RenderToTexture(bogus) == 0,
           RenderEffectToTexture(bogus, 1) == 0 && RenderEffectToTexture(texture, bogus) == 1 &&
               TextureWidth(texture) == 64,
       };
       const Handle pass = SolidSprite(8, 8, kGreen);
       const Handle fail = SolidSprite(8, 8, kRed);
       Run([&](int) {
         int x = 4;
         for (bool ok : checks) {
           DrawSprite(ok ? pass : fail, x, 4, 255);
           x += 12;
         }
       });
     }},
    // After a device reset (the interval changes from the window's
    // default), sprites, text and render targets work as before.
    {"after_reset",
     [] {
       const Handle target = CreateTargetTexture();
       const Handle red = SolidSprite(40, 40, kRed);
       SetSyncMode(0);
       for (int frame = 1;; ++frame) {
         if (frame == 1) {
           DrawSprite(red, 200, 10, 255);
           RenderToTexture(target);
         }
         DrawSprite(red, 10, 10, 255);
         DrawText(10, 100, "RESET");
         RenderWorld();
         if (frame == 2) CopyTextureToBackBuffer(target);
         Flip();
       }
     }},
    // Sprites that move and turn, and an animation that runs by itself:
    // every frame differs from the one before.
    {"animated",
     [] {
       const Handle bar = SolidSprite(60, 12, kWhite);
       const Handle ball = SolidSprite(10, 10, kGreen);
       const Handle strip = StripSprite(4, 2);
       SetSpriteAnimation(strip, 8, 10, 16, 16);
       Run([&](int frame) {
         TurnSprite(bar, 3);
         DrawSprite(bar, 40 + frame, 60, 255);
         DrawSprite(strip, 200, 40 + frame / 2, 255);
         DrawSprite(ball, frame * 2 % 300, 150 + frame % 20, 200);
       });
     }},
    // One object of every kind a device reset loses, all of them in the
    // picture: a background image, the engine font, sprites, a strip frame
    // and a render target that takes a grab and drawing every frame, and a
    // second render target (an effect's) that is only made. The picture is
    // the same before and after a reset.
    {"reset_every_kind",
     [] {
       // A background image, scrolled before the loss: it comes back from its
       // texture with the same shift.
       const Handle picture = PatternTexture(320, 240, [](int x, int y) { return FrameColour(x / 40 + y / 60); });
       const Handle background = CreateBackgroundImage(picture);
       ShowBackgroundImage(background, 0, 0, 1);
       ScrollBackgroundImage(background, 7.0f, 13.0f);
       const Handle target = CreateTargetTexture();
       const Handle effect_target = CreateTexture(64, 64, kWhite);
       RenderEffectToTexture(effect_target, 0);  // a new render target, without an effect to draw
       const Handle blue = SolidSprite(50, 50, kBlue);
       const Handle red = SolidSprite(40, 40, kRed);
       const Handle strip = StripSprite(4, 2);
       SetSpriteAnimation(strip, 8, 0, 16, 16);
       for (;;) {
         DrawSprite(blue, 200, 150, 255);
         RenderWorld();
         GrabBackBuffer(target);
         DrawSprite(red, 10, 10, 255);
         DrawSpriteEx(strip, 100, 20, 255, 5);
         DrawText(10, 100, "RESET");
         RenderToTexture(target);
         CopyTextureToBackBuffer(target);
         Flip();
       }
     }},
    // Three sprites and a text every frame; while the device is lost
    // RenderWorld drops what it cannot draw, so before each Flip the queues
    // hold only what was queued after it (reported as the largest sizes).
    {"lost_queues",
     [] {
       const Handle red = SolidSprite(20, 20, kRed);
       size_t sprite_peak = 0, text_peak = 0;
       for (;;) {
         DrawSprite(red, 10, 10, 255);
         DrawSprite(red, 40, 10, 255);
         RenderWorld();
         DrawSprite(red, 70, 10, 255);  // late: drawn by the next frame's RenderWorld
         DrawText(10, 100, "LOST");
         ReportPeak("sprite_queue_peak", engine.sprite_queue.size(), sprite_peak);
         ReportPeak("text_queue_peak", engine.text_queue.size(), text_peak);
         Flip();
       }
     }},
    // A managed texture with soft edges (alpha 0x80) drawn into with nothing
    // queued comes back exactly as it was.
    {"render_to_managed_texture",
     [] {
       const Handle texture = PatternTexture(32, 32, [](int x, int y) {
         return x < 16 ? 0x80FF0000u : (y < 16 ? 0x4000FF00u : 0xFF0000FFu);
       });
       const std::vector<uint32_t> before = TexturePixels(texture);
       const int result = RenderToTexture(texture);
       const std::vector<uint32_t> after = TexturePixels(texture);
       AddReportLine("render_result " + std::to_string(result));
       AddReportLine(std::string("texture_kept ") + (!before.empty() && before == after ? "1" : "0"));
       Run([](int) {});
     }},
    // The real DirectInput keyboard and mouse, whose polls fail (the
    // script's fault injection) right after a key and a button read as down:
    // both read as up, and each device is acquired again.
    {"input_poll_failure",
     [] {
       const int keyboard = OpenKeyboard(engine.main_window), mouse = OpenMouse(engine.main_window);
       uint8_t keys[256] = {};
       keys[1] = 0x80;
       uint8_t buttons[4] = {0x80, 0x80, 0, 0};
       const bool key_read = ReadKeyboardDevice(keys);
       const bool mouse_read = PollMouseDevice(buttons);
       AddReportLine("opened " + std::to_string(keyboard) + " " + std::to_string(mouse));
       AddReportLine(std::string("keyboard_read ") + (key_read ? "1" : "0") + " escape " + std::to_string(keys[1]));
       AddReportLine(std::string("mouse_read ") + (mouse_read ? "1" : "0") + " buttons " + std::to_string(buttons[0]) +
                     " " + std::to_string(buttons[1]));
       Run([](int) {});
     }},
    // The error box goes to the report, and the run goes on.
    {"error_box",
     [] {
       HostShowError("Error CreateEffect!", "3:14: unexpected '}'\n5:1: missing ';'");
       Run([](int) {});
     }},
    // The music feeder runs from the virtual clock: about every 10 ms.
    {"music_feeder",
     [] {
       static int feeds = 0;
       HostStartMusicFeeder([](void*) { ++feeds; }, nullptr);
       Run([](int frame) {
         if (frame == 60) {
           HostStopMusicFeeder();
           AddReportLine("feeds " + std::to_string(feeds));
         }
       });
     }},
    // Soft-edged sprites overlapping in three blends a frame: 40 draws of
    // one sprite whose blend factors change in runs (three alike, two
    // alike, one), turned, scaled and faded each; 30 additive draws of
    // another; 8 frames of an animated strip over them. The sprite pass
    // batches each run of equal factors; `unbatched` flushes each draw.
    {"mixed_blends",
     [] {
       const auto soft = [](uint32_t rgb) {
         return PatternTexture(24, 24, [rgb](int x, int y) {
           const int d = (x - 12) * (x - 12) + (y - 12) * (y - 12);
           const uint32_t alpha = d >= 144 ? 0 : static_cast<uint32_t>(255 - d * 255 / 144);
           return alpha << 24 | rgb;
         });
       };
       const Handle dot = CreateSprite(soft(0xFF8020));
       const Handle glow = CreateSprite(soft(0x2060FF));
       const Handle strip = StripSprite(4, 2);
       SetSpriteAnimation(strip, 8, 12, 16, 16);
       SetSpriteBlend(glow, 5, 2);
       const int factors[6][2] = {{5, 6}, {5, 6}, {5, 6}, {5, 2}, {5, 2}, {2, 2}};
       Run([&](int frame) {
         for (int i = 0; i < 40; ++i) {
           SetSpriteBlend(dot, factors[i % 6][0], factors[i % 6][1]);
           RotateSprite(dot, static_cast<float>(i * 17 + frame * 3));
           ScaleSprite(dot, 100.0f + static_cast<float>(i % 5) * 40.0f, 100.0f + static_cast<float>(i % 3) * 30.0f);
           DrawSprite(dot, (i * 37 + frame * 2) % 280, (i * 23) % 200, 80 + (i * 41) % 176);
         }
         for (int i = 0; i < 30; ++i) DrawSprite(glow, (i * 53 + frame) % 290, (i * 31 + frame) % 210, 200);
         for (int i = 0; i < 8; ++i) DrawSpriteEx(strip, 20 + i * 36, 100 + (i % 2) * 20, 255, i);
       });
     }},
    // A benchmark: 600 sprites and 2,000 draw requests a frame; reports the
    // mean real time of queueing and drawing them (DrawSprite calls and the
    // sprite pass inside RenderWorld, device calls included).
    {"bench_sprites",
     [] {
       std::vector<Handle> sprites;
       for (int i = 0; i < 600; ++i) sprites.push_back(SolidSprite(8, 8, FrameColour(i)));
       LARGE_INTEGER frequency, start, end;
       QueryPerformanceFrequency(&frequency);
       double total_ms = 0;
       int measured = 0;
       for (int frame = 1;; ++frame) {
         QueryPerformanceCounter(&start);
         for (int r = 0; r < 2000; ++r) DrawSprite(sprites[(r * 7919) % 600], (r * 13) % 312, (r * 29) % 232, 255);
         RenderWorld();
         QueryPerformanceCounter(&end);
         if (frame > 10) {
           total_ms += 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
           ++measured;
           char line[64];
           std::snprintf(line, sizeof line, "sprite_frame_ms %.3f", total_ms / measured);
           AddReportLine(line);
         }
         Flip();
       }
     }},
    // Decodes of a 4 x 1 PNG: attempts until one gives a picture, so that
    // the script's one-time faults stop the decoder at each of its steps in
    // turn; then garbage and a cut-off copy.
    {"overlay_decoder",
     [] {
       const std::string png = PngOf(4, 1, {0xFFFF0000, 0x80FF0000, 0x4000FF00, 0x00000000});
       for (int attempt = 1; attempt <= 12 && !ReportDecode("attempt_" + std::to_string(attempt), png); ++attempt) {
       }
       ReportDecode("garbage", "not a picture at all");
       ReportDecode("cut_off", png.substr(0, png.size() / 2));
       const Handle bogus = 12345;
       WindowRect rect{};
       AddReportLine("unknown_window " + std::to_string(MoveLayeredWindow(bogus, 1, 1)) +
                     std::to_string(OwnerWindowRect(bogus, &rect)) + std::to_string(LayeredWindowRect(bogus, &rect)) +
                     std::to_string(CloseLayeredWindow(bogus)));
       Run([](int) {});
     }},
    // A benchmark: the background's wrap scroll of a 1,920 x 1,080 picture
    // by one pixel each way and the border tile's scroll (128 x 128) every
    // frame; reports the mean real time of the two.
    {"bench_scrolls",
     [] {
       const Handle picture = PatternTexture(1920, 1080, [](int x, int y) { return FrameColour(x / 64 + y / 64); });
       const Handle background = CreateBackgroundImage(picture);
       ShowBackgroundImage(background, 0, 0, 1);
       const Handle tile = PatternTexture(128, 128, [](int x, int) { return FrameColour(x / 16); });
       LARGE_INTEGER frequency, start, end;
       QueryPerformanceFrequency(&frequency);
       double background_ms = 0, border_ms = 0;
       for (int frame = 1;; ++frame) {
         QueryPerformanceCounter(&start);
         ScrollBackgroundImage(background, 1.0f, 1.0f);
         QueryPerformanceCounter(&end);
         const double b = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
         QueryPerformanceCounter(&start);
         ScrollTexture(tile, 0, 1);
         QueryPerformanceCounter(&end);
         const double t = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
         if (frame > 5) {
           background_ms += b;
           border_ms += t;
           char line[96];
           std::snprintf(line, sizeof line, "scroll_ms background %.3f border %.3f", background_ms / (frame - 5),
                         border_ms / (frame - 5));
           AddReportLine(line);
         }
         RenderWorld();
         Flip();
       }
     }},
    // "MARQUEE" at (20, 20), and the room the engine font gives it.
    {"text",
     [] {
       const FontRecord& font = engine.fonts.records.front();
       AddReportLine("text_box " + std::to_string(TextWidth(font, "MARQUEE")) + " " +
                     std::to_string(font.line_height));
       Run([&](int) { DrawText(20, 20, "MARQUEE"); });
     }},
    {"clear_colour",
     [] {
       SetClearColor(0x0000FF);
       Run([&](int) {});
     }},
};

}  // namespace

int main(int argc, char** argv) {
  const Scene* chosen = nullptr;
  for (const std::map<std::string, Scene>* scenes : {&kScenes, &Scenes3d(), &ScenesEffects(), &ScenesTextures()})
    if (argc >= 2 && scenes->count(argv[1])) chosen = &scenes->at(argv[1]);
  if (!chosen) {
    std::fprintf(stderr, "engine-scenes: name a scene:");
    for (const std::map<std::string, Scene>* scenes : {&kScenes, &Scenes3d(), &ScenesEffects(), &ScenesTextures()})
      for (const auto& [name, scene] : *scenes) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  CaptureScript script;
  std::string out_dir = ".", error;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--out") {
      out_dir = value;
    } else if (option == "-e" && !ParseScriptLine(value, script, error)) {
      std::fprintf(stderr, "engine-scenes: '%s': %s\n", value.c_str(), error.c_str());
      return 2;
    }
  }
  CreateDirectoryA(out_dir.c_str(), nullptr);
  ConfigureCapture(script, out_dir);
  if (OpenWindowedScreen(0, 0, 320, 240, "engine scenes", kWindowBorderless | kWindowCentered) != kOpenOk)
    EndCapture("no_display", 1);
  (*chosen)();
}
