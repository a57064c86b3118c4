#include "engine/textures_sprites.h"

#include <d3dx9.h>

#include "engine/core.h"

void LoseSprites() {
  for (SpriteRecord& sprite : engine.sprites.records)
    if (sprite.d3dx_sprite) sprite.d3dx_sprite->OnLostDevice();
}

void RestoreSprites() {
  for (SpriteRecord& sprite : engine.sprites.records)
    if (sprite.d3dx_sprite) sprite.d3dx_sprite->OnResetDevice();
}

void ReleaseRenderTargets() {
  for (TextureRecord& texture : engine.textures.records) {
    if (texture.render_target == 1 && texture.texture) {
      texture.texture->Release();
      texture.texture = nullptr;
    }
  }
}

void RecreateRenderTargets() {
  for (TextureRecord& texture : engine.textures.records) {
    if (texture.render_target != 1 || texture.texture) continue;
    if (FAILED(engine.device->CreateTexture(texture.width, texture.height, 1, D3DUSAGE_RENDERTARGET,
                                            static_cast<D3DFORMAT>(texture.format), D3DPOOL_DEFAULT,
                                            &texture.texture, nullptr)))
      texture.texture = nullptr;
  }
}
