// The texture scenes of engine-scenes.exe: texture shaders filled in
// batches set against the interpreter texel by texel, in the player's
// build; and the engine's pictures and sprite textures set against the
// way they were made before, each one
// through a PNG of its level 0 (the picture's information read first, then
// the picture; a sprite's texture saved as a PNG and loaded again with
// opaque black keyed out). The scene reports, for every case, the sizes
// and level counts of both and how many texels differ; the test wants
// none.
//
// MARQUEE_SPRITE_PICTURES names a file of lines `KIND PATH [W H]`: KIND
// `picture` (loaded as a texture with its mip chain, as a sprite, and as a
// background image of its own size and stretched to the screen's),
// `font` (the picture cut into W x H glyphs, each a sprite, as the fonts
// are made) or `border` (a sprite whose texture is made a sprite four times
// more, as the border is made). MARQUEE_TEXTURE_SHADERS names a file of
// texture-shader files to fill besides the built-in cases.
#include <windows.h>
#include <d3dx9.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/background_images.h"
#include "engine/engine_state.h"
#include "engine/textures_sprites.h"
#include "tests/support/texture_shader_cases.h"
#include "tests/wine/report_line.h"
#include "tools/capture/host_capture.h"

namespace {

constexpr D3DCOLOR kColourKey = 0xFF000000;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// ---- the way before

IDirect3DTexture9* LoadBefore(const std::string& picture, UINT levels) {
  D3DXIMAGE_INFO info;
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(D3DXGetImageInfoFromFileInMemory(picture.data(), static_cast<UINT>(picture.size()), &info)) ||
      FAILED(D3DXCreateTextureFromFileInMemoryEx(engine.device, picture.data(), static_cast<UINT>(picture.size()),
                                                 info.Width, info.Height, levels, 0, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, kColourKey,
                                                 nullptr, nullptr, &texture)))
    return nullptr;
  return texture;
}

IDirect3DTexture9* SpriteTextureBefore(IDirect3DTexture9* texture) {
  IDirect3DSurface9* surface = nullptr;
  ID3DXBuffer* png = nullptr;
  IDirect3DTexture9* exact = nullptr;
  if (FAILED(texture->GetSurfaceLevel(0, &surface))) return nullptr;
  const HRESULT saved = D3DXSaveSurfaceToFileInMemory(&png, D3DXIFF_PNG, surface, nullptr, nullptr);
  surface->Release();
  if (FAILED(saved)) return nullptr;
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(engine.device, png->GetBufferPointer(), png->GetBufferSize(),
                                                 D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, kColourKey,
                                                 nullptr, nullptr, &exact)))
    exact = nullptr;
  png->Release();
  return exact;
}

// A background image's surface as it was made: the texture saved as a
// PNG, its size read from it, the PNG loaded into the surface.
IDirect3DSurface9* BackgroundBefore(IDirect3DTexture9* texture) {
  ID3DXBuffer* png = nullptr;
  D3DXIMAGE_INFO info;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(D3DXSaveTextureToFileInMemory(&png, D3DXIFF_PNG, texture, nullptr))) return nullptr;
  if (FAILED(D3DXGetImageInfoFromFileInMemory(png->GetBufferPointer(), png->GetBufferSize(), &info)) ||
      FAILED(engine.device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                        &surface, nullptr)) ||
      FAILED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, png->GetBufferPointer(), png->GetBufferSize(),
                                             nullptr, D3DX_DEFAULT, 0, nullptr))) {
    if (surface) surface->Release();
    surface = nullptr;
  }
  png->Release();
  return surface;
}

// ---- comparing

// A surface's texels as 0xAARRGGBB, read through system memory.
std::vector<uint32_t> Texels(IDirect3DSurface9* level, D3DSURFACE_DESC& desc) {
  std::vector<uint32_t> texels;
  IDirect3DSurface9* copy = nullptr;
  if (!level || FAILED(level->GetDesc(&desc))) return texels;
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(engine.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                           D3DPOOL_SCRATCH, &copy, nullptr)) &&
      SUCCEEDED(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      texels.insert(texels.end(), row, row + desc.Width);
    }
    copy->UnlockRect();
  }
  if (copy) copy->Release();
  return texels;
}

// One report line: `texels NAME same|differ W x H LEVELS / W x H LEVELS
// DIFFERING`, before and now (a surface has one level).
void CompareSurfaces(const std::string& name, IDirect3DSurface9* before, IDirect3DSurface9* now, unsigned old_levels,
                     unsigned new_levels) {
  D3DSURFACE_DESC a{}, b{};
  const std::vector<uint32_t> old_texels = Texels(before, a), new_texels = Texels(now, b);
  size_t differing = old_texels.size() == new_texels.size() ? 0 : std::max(old_texels.size(), new_texels.size());
  for (size_t i = 0; i < old_texels.size() && i < new_texels.size(); ++i) differing += old_texels[i] != new_texels[i];
  const bool same = before && now && !old_texels.empty() && differing == 0 && a.Width == b.Width &&
                    a.Height == b.Height && a.Format == b.Format && old_levels == new_levels;
  ReportLine("texels %s %s %ux%u %u / %ux%u %u %u", name.c_str(), same ? "same" : "differ", a.Width, a.Height,
             old_levels, b.Width, b.Height, new_levels, static_cast<unsigned>(differing));
}

IDirect3DSurface9* Level0Of(IDirect3DTexture9* texture) {
  IDirect3DSurface9* level = nullptr;
  if (texture && FAILED(texture->GetSurfaceLevel(0, &level))) level = nullptr;
  return level;
}

void Compare(const std::string& name, IDirect3DTexture9* before, IDirect3DTexture9* now) {
  IDirect3DSurface9* a = Level0Of(before);
  IDirect3DSurface9* b = Level0Of(now);
  CompareSurfaces(name, a, b, before ? before->GetLevelCount() : 0, now ? now->GetLevelCount() : 0);
  if (a) a->Release();
  if (b) b->Release();
}

IDirect3DTexture9* TextureOf(Handle texture) {
  const TextureRecord* record = engine.textures.Find(texture);
  return record ? record->texture : nullptr;
}

// A sprite made of `texture` both ways: the way before on its texture as it
// stands, then the engine's.
void CompareSprite(const std::string& name, Handle texture) {
  IDirect3DTexture9* before = TextureOf(texture) ? SpriteTextureBefore(TextureOf(texture)) : nullptr;
  const Handle sprite = CreateSprite(texture);
  Compare(name, before, sprite ? TextureOf(SpriteTexture(sprite)) : nullptr);
  if (before) before->Release();
}

// A background image made of `texture` both ways.
void CompareBackground(const std::string& name, Handle texture) {
  IDirect3DSurface9* before = TextureOf(texture) ? BackgroundBefore(TextureOf(texture)) : nullptr;
  const BackgroundImageRecord* now = engine.backgrounds.Find(CreateBackgroundImage(texture));
  CompareSurfaces(name, before, now ? now->surface : nullptr, 1, 1);
  if (before) before->Release();
}

// A texture of `format` with the texels `colour_at` gives (0xAARRGGBB,
// converted by D3DX for other formats), in the engine's list.
Handle MadeTexture(int width, int height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                   const std::function<uint32_t(int, int)>& colour_at) {
  TextureRecord& record = engine.textures.Append();
  if (FAILED(engine.device->CreateTexture(width, height, 1, usage, format, pool, &record.texture, nullptr))) {
    engine.textures.Remove(&record);
    return 0;
  }
  record.render_target = pool == D3DPOOL_DEFAULT;
  std::vector<uint32_t> texels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texels.push_back(colour_at(x, y));
  IDirect3DSurface9* level = nullptr;
  IDirect3DSurface9* staged = nullptr;
  const RECT whole{0, 0, width, height};
  if (SUCCEEDED(record.texture->GetSurfaceLevel(0, &level))) {
    if (pool == D3DPOOL_DEFAULT) {  // a render target: filled through a surface of the device
      if (SUCCEEDED(engine.device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_DEFAULT, &staged,
                                                               nullptr)) &&
          SUCCEEDED(D3DXLoadSurfaceFromMemory(staged, nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, width * 4,
                                              nullptr, &whole, D3DX_FILTER_NONE, 0)))
        engine.device->StretchRect(staged, nullptr, level, nullptr, D3DTEXF_NONE);
      if (staged) staged->Release();
    } else {
      D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, width * 4, nullptr, &whole,
                                D3DX_FILTER_NONE, 0);
    }
    level->Release();
  }
  ReadLevelDesc(record);
  return HandleOf(record);
}

// Texels that try the colour key's edges: opaque black and its neighbours,
// transparent colours, and a spread of everything else.
uint32_t Awkward(int x, int y) {
  static const uint32_t kEdges[] = {0xFF000000, 0x00000000, 0xFF000001, 0xFE000000, 0xFF010000, 0x00FFFFFF,
                                    0x80000000, 0x7F102030, 0xFFFFFFFF, 0x01000000};
  const int i = y * 37 + x;
  return i % 3 == 0 ? kEdges[(i / 3) % 10] : static_cast<uint32_t>(i) * 2654435761u;
}

void SpriteTexels() {
  const char* list = std::getenv("MARQUEE_SPRITE_PICTURES");
  std::istringstream lines(list ? ReadWholeFile(list) : "");
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, path;
    int width = 0, height = 0;
    words >> kind >> path >> width >> height;
    const std::string picture = ReadWholeFile(path);
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    const int length = static_cast<int>(picture.size());
    if (kind == "picture") {
      IDirect3DTexture9* chain = LoadBefore(picture, 0);
      Compare(name + ":texture", chain, TextureOf(LoadTextureFromMemory(picture.data(), length, 0)));
      if (chain) chain->Release();
      IDirect3DTexture9* single = LoadBefore(picture, 1);
      IDirect3DTexture9* before = single ? SpriteTextureBefore(single) : nullptr;
      const Handle sprite = LoadSpriteFromMemory(picture.data(), length);
      Compare(name + ":sprite", before, sprite ? TextureOf(SpriteTexture(sprite)) : nullptr);
      if (single) single->Release();
      if (before) before->Release();
      const Handle texture = LoadTextureFromMemory(picture.data(), length, 0);
      CompareBackground(name + ":background", texture);
      ResizeTexture(texture, 1920, 1080);
      CompareBackground(name + ":background_stretched", texture);
    } else if (kind == "font" && width > 0 && height > 0) {
      const Handle atlas = LoadTextureFromMemory(picture.data(), length, 1);
      for (int y = 0; y + height <= TextureHeight(atlas); y += height)
        for (int x = 0; x + width <= TextureWidth(atlas); x += width)
          CompareSprite(name + ":glyph" + std::to_string(x / width) + "," + std::to_string(y / height),
                        CopyTextureRect(atlas, x, y, width, height));
    } else if (kind == "border") {
      const Handle texture = SpriteTexture(LoadSpriteFromMemory(picture.data(), length));
      for (int k = 1; k <= 4; ++k) CompareSprite(name + ":again" + std::to_string(k), texture);
    }
  }
  // Textures not made from pictures, in every format a sprite's texture
  // comes in: one colour, awkward texels, no alpha, a render target, and a
  // format the engine does not copy itself.
  CompareSprite("one_colour", CreateTexture(5, 3, 0xFF000000));
  CompareSprite("awkward", MadeTexture(37, 19, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, Awkward));
  CompareSprite("no_alpha", MadeTexture(37, 19, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0, Awkward));
  CompareSprite("target", MadeTexture(37, 19, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, Awkward));
  CompareSprite("r5g6b5", MadeTexture(37, 19, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0, Awkward));
  CompareBackground("background_awkward", MadeTexture(37, 19, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, Awkward));
  CompareBackground("background_no_alpha", MadeTexture(37, 19, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0, Awkward));
  CompareBackground("background_target",
                    MadeTexture(37, 19, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, Awkward));
  CompareBackground("background_r5g6b5", MadeTexture(37, 19, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0, Awkward));
  ReportLine("texels_done 1");
  for (;;) Flip();
}

// One report line per shader: `fill NAME same|differ|refused WHERE`.
void TextureFills() {
  std::vector<std::pair<std::string, std::string>> shaders;
  int n = 0;
  for (const std::string& text : TextureShaderCases()) shaders.emplace_back("case" + std::to_string(++n), text);
  const char* list = std::getenv("MARQUEE_TEXTURE_SHADERS");
  std::istringstream files(list ? ReadWholeFile(list) : "");
  std::string path;
  while (std::getline(files, path)) shaders.emplace_back(path.substr(path.find_last_of("\\/") + 1), ReadWholeFile(path));
  for (const auto& [name, text] : shaders) {
    const hlsl::TextureShaderResult r = hlsl::CompileTextureShader(text);
    const std::string where = r.log.ok ? FirstFillDifference(r.shader, 17, 9, 3) : "";
    ReportLine("fill %s %s %s", name.c_str(), !r.log.ok ? "refused" : where.empty() ? "same" : "differ:", where.c_str());
  }
  for (;;) Flip();
}

}  // namespace

const std::map<std::string, std::function<void()>>& ScenesTextures() {
  static const std::map<std::string, std::function<void()>> scenes = {{"sprite_texels", SpriteTexels},
                                                                       {"texture_fills", TextureFills}};
  return scenes;
}
