// The colours a mesh is lit with: a material as Direct3D 9 gives it, on
// the 0..1 scale (3DS models carry theirs on the 0..255 scale until the
// engine loads them). Platform-free.
#pragma once

struct Colour4 {
  float r, g, b, a;
};

// The material a mesh is drawn with when it uses this texture.
struct Material {
  Colour4 diffuse{1.0f, 1.0f, 1.0f, 0.0f};
  Colour4 ambient{0.0f, 0.0f, 0.0f, 0.0f};
  Colour4 specular{0.0f, 0.0f, 0.0f, 0.0f};
  Colour4 emissive{1.0f, 1.0f, 1.0f, 0.0f};
  float power = 0.0f;  // 4.0 for textures loaded from an image file
};
