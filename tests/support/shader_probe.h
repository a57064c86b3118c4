// The probe for the differential test of pixel shaders: every pixel shader
// of an effect is drawn on the device over a whole 320 x 240 target and run
// by the interpreter at the same pixels, with the same inputs, constants
// and textures, and the two pictures are compared. Every vertex shader of
// an effect draws a grid of points, and the interpreter says where each
// lands and what it carries there. Both sides take what they draw from
// here; so do both sides of the preshaded pass, whose parameters change
// from frame to frame. Platform-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/effect.h"

constexpr int kProbeWidth = 320;
constexpr int kProbeHeight = 240;
constexpr int kProbeTextureSize = 32;
// What a discarded pixel keeps: the clear colour.
constexpr uint32_t kProbeClear = 0xFF204060;

// The corpus files (tests/hlsl/corpus) whose pixel shaders the
// differential tests draw, on the Direct3D device and through the GLSL
// back end.
inline constexpr const char* kPixelProbeCorpus[] = {
    "blur.fx",   "dense_blur.fx", "dense_lighting.fx", "dense_preshader.fx", "dense_trig.fx",
    "layer.fx",  "object3d.fx",   "phong.fx",          "raster.fx",          "shadow.fx",
    "sm3.fx",    "shader_arrays.fx", "sampler_blocks.fx", "language.fx"};

// The corpus files whose vertex shaders the differential tests draw, on
// the Direct3D device and through the GLSL back end.
inline constexpr const char* kVertexProbeCorpus[] = {"dense_lighting.fx", "dense_preshader.fx", "language.fx",
                                                     "object3d.fx",       "phong.fx",           "shadow.fx"};

// The effect's pixel shaders that the probe can draw (2D samplers only), in
// the order of the effect's shader list.
std::vector<int> ProbeShaders(const hlsl::EffectDescription& effect);

// Every numeric parameter gets a value of its own, the same on both sides.
hlsl::ParameterValues ProbeValues(const hlsl::EffectDescription& effect);

// The texel (0xAARRGGBB) at (x, y) of the texture bound to sampler register
// `sampler`: smooth gradients, different per sampler.
uint32_t ProbeTexel(int sampler, int x, int y);

// The value of a vertex input at texture position (u, v) of the target:
// TEXCOORD0 to 7 and COLOR0 to 1, each affine in u and v, so that the
// device's interpolation gives them exactly at every pixel.
hlsl::Float4 ProbeInput(const std::string& semantic, int index, float u, float v);

// The pass-through vertex shader that brings the inputs to the pixel shader
// (vs_2_0 for ps_2_x, vs_3_0 for ps_3_0).
extern const char kProbeVertexShader[];

// The interpreter's picture of shader `index`: 0xAARRGGBB per pixel, row
// by row, as the device writes it (clamped, 8 bits); empty with `error`
// set when a run failed.
std::vector<uint32_t> InterpretProbe(const hlsl::EffectDescription& effect, int index, std::string& error);

// The vertex probe: one frame per output of a vertex shader that a pixel
// shader can show (COLORn, TEXCOORDn), in the order of the effect's shader
// list and then of the shader's outputs.
struct VertexProbe {
  int shader = -1;
  int output = -1;
};
std::vector<VertexProbe> VertexProbes(const hlsl::EffectDescription& effect);

// ProbeValues with every matrix the identity, so that a shader that
// transforms its position by them places each point where its POSITION
// input says.
hlsl::ParameterValues VertexProbeValues(const hlsl::EffectDescription& effect);

// Points on a grid, one every 8 pixels of the target: point k's value of an
// input (POSITION: the pixel's place in clip space; NORMAL: a unit vector
// of its own; the rest as ProbeInput at the pixel).
constexpr int kVertexProbeColumns = kProbeWidth / 8;
constexpr int kVertexProbeRows = kProbeHeight / 8;
hlsl::Float4 VertexProbeInput(const std::string& semantic, int index, int point);

// The pixel shader (ps_2_0) that shows the probed output, saturated.
std::string VertexProbePixelShader(const hlsl::IrSemantic& output);

// Where the interpreter puts each point and the colour (0xRRGGBB) the
// probed output gives it; points off the target or on another point's
// pixel are left out. `components`: how many of R, G, B carry the output.
struct ProbePoint {
  int x = 0, y = 0;
  uint32_t colour = 0;
};
// `input` gives point k's value of an input (VertexProbeInput unless the
// drawing side feeds its points otherwise).
using VertexProbeInputs = hlsl::Float4 (*)(const std::string& semantic, int index, int point);
std::vector<ProbePoint> InterpretVertexProbe(const hlsl::EffectDescription& effect, const VertexProbe& probe, int& components,
                                             std::string& error, VertexProbeInputs input = VertexProbeInput);

// A pass whose shaders read values of parameters alone (its preshaders'):
// "turn" x "place" turns the quad, "tint", "brightness" and "angle" colour
// the texture "texture0".
extern const char kPreshadedEffect[];

// The parameters of the preshaded pass in frame `frame`: the turn is the
// product turn x place (row-major 4 x 4 matrices), the identity in frame 2
// and half a turn in frame 3.
struct PreshadedParameters {
  float turn[16];
  float place[16];
  float tint[4];
  float brightness;
  float angle;
};
PreshadedParameters PreshadedFrame(int frame);
