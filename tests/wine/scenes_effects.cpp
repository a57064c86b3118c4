// The effect scenes of engine-scenes.exe: the results of the effect and
// texture-shader operations, a full-target pass through an effect, meshes
// drawn through an effect, and every corpus pixel shader drawn on the
// device for the differential test against the interpreter.
#include <windows.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/effects.h"
#include "engine/engine_state.h"
#include "engine/entity_matrices.h"
#include "hlsl/compiler.h"
#include "engine/mesh_passes.h"
#include "engine/meshes.h"
#include "engine/render_pipeline.h"
#include "engine/texture_shaders.h"
#include "engine/textures_sprites.h"
#include "tests/support/shader_probe.h"
#include "tests/wine/report_line.h"
#include "tools/capture/host_capture.h"

namespace {

[[noreturn]] void Run(const std::function<void(int frame)>& each_frame) {
  for (int frame = 1;; ++frame) {
    each_frame(frame);
    Flip();
  }
}

// A texture whose left half is red and right half green (64 x 64).
Handle HalvesTexture() {
  const Handle texture = CreateTexture(64, 64, 0);
  TextureRecord* record = engine.textures.Find(texture);
  D3DLOCKED_RECT locked;
  if (record && SUCCEEDED(record->texture->LockRect(0, &locked, nullptr, 0))) {
    for (int y = 0; y < 64; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 64; ++x) row[x] = x < 32 ? 0xFFFF0000 : 0xFF00FF00;
    }
    record->texture->UnlockRect(0);
  }
  return texture;
}

const char kTintEffect[] = R"(
float4 tint = float4(1, 1, 1, 1);
texture texture0;
sampler2D picture = sampler_state { Texture = <texture0>; MinFilter = Point; MagFilter = Point; };
float4 Tinted(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(picture, uv);
    return float4(c.r * tint.x, c.g * tint.y, tint.z, 1);
}
technique Other { pass P0 { PixelShader = compile ps_2_0 Tinted(); } }
technique Tint { pass P0 { PixelShader = compile ps_2_0 Tinted(); } }
)";

// A mesh effect: transformed by "worldViewProj", coloured "colour"; its
// pass writes red only.
const char kMeshEffect[] = R"(
float4x4 worldViewProj;
float4 colour = float4(1, 1, 1, 1);
float4 Transform(float4 p : POSITION) : POSITION { return mul(p, worldViewProj); }
float4 Colour() : COLOR { return colour; }
technique Technique0
{
    pass P0
    {
        ColorWriteEnable = Red;
        CullMode = None;
        VertexShader = compile vs_2_0 Transform();
        PixelShader = compile ps_2_0 Colour();
    }
}
)";

// The results of the effect and texture-shader operations.
void EffectResults() {
  const Handle broken = CreateEffect("float4 PS() : COLOR { return 1 }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }");
  ReportLine("broken_effect %d", broken != 0);
  ReportLine("broken_error %d %s", LastErrorCode(), LastErrorText());
  ReportLine("empty_effect %d", CreateEffect("") != 0);
  const Handle good = CreateEffect(kTintEffect);
  ReportLine("good_effect %d", good != 0);
  const float v[4] = {1, 2, 3, 4};
  ReportLine("set_unknown_name %d", SetEffectFloat(good, "nothing", 1.0f));
  ReportLine("set_no_effect %d", SetEffectFloat(0, "tint", 1.0f));
  ReportLine("set_null_vector %d %d %d", SetEffectVector3(good, "tint", nullptr), SetEffectVector4(good, "tint", nullptr),
             SetEffectMatrix(good, "tint", nullptr));
  ReportLine("set_vector %d", SetEffectVector4(good, "tint", v));
  ReportLine("set_texture_unknown %d", SetEffectTexture(good, "texture0", 12345));
  ReportLine("technique_unknown %d", SetEffectTechnique(good, "Missing"));
  ReportLine("technique_known %d", SetEffectTechnique(good, "Tint"));

  RecordEngineError(0, "");
  const Handle misnamed = CreateTextureShader("float4 Other(float2 p : POSITION) : COLOR { return 1; }");
  ReportLine("misnamed_shader %d %d", misnamed != 0, LastErrorCode());
  RecordEngineError(0, "");
  const Handle shader = CreateTextureShader(
      "float4 Testout(float3 p : POSITION, float3 size : PSIZE) : COLOR { return float4(p.x, p.y, size.x * 64, 1); }");
  ReportLine("texture_shader %d %d", shader != 0, LastErrorCode());

  // 64 x 64 with its whole chain of levels (7), in a record of the list.
  TextureRecord& mipped = engine.textures.Append();
  D3DXCreateTexture(engine.device, 64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mipped.texture);
  const Handle texture = HandleOf(mipped);
  ReportLine("fill_unknown_shader %d", FillTexture(12345, texture));
  ReportLine("fill %d", mipped.texture ? FillTexture(shader, texture) : -1);
  for (DWORD level = 0; mipped.texture && level < mipped.texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    mipped.texture->GetLevelDesc(level, &desc);
    if (FAILED(mipped.texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) continue;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                        (desc.Height - 1) * locked.Pitch);
    // The last texel of the level: centre ((w - 0.5) / w, (h - 0.5) / h).
    ReportLine("level_%lu %ux%u %08x %08x", level, desc.Width, desc.Height,
               *static_cast<const uint32_t*>(locked.pBits), row[desc.Width - 1]);
    mipped.texture->UnlockRect(level);
  }
  Run([](int) { RenderWorld(); });
}

// The halves texture through kTintEffect into the screen target, copied to
// the back buffer, with tint (0.5, 1, 0.25).
void EffectQuad() {
  const Handle target = CreateTargetTexture();
  const Handle effect = CreateEffect(kTintEffect);
  const Handle picture = HalvesTexture();
  const float tint[4] = {0.5f, 1.0f, 0.25f, 1.0f};
  ReportLine("made %d %d", target != 0, effect != 0);
  Run([&](int) {
    RenderWorld();
    SetEffectTechnique(effect, "Tint");
    SetEffectVector4(effect, "tint", tint);
    SetEffectTexture(effect, "texture0", picture);
    ReportLine("render %d", RenderEffectToTexture(target, effect));
    CopyTextureToBackBuffer(target);
  });
}

// The halves texture through kPreshadedEffect, its parameters changed
// from frame to frame (PreshadedFrame).
void EffectPreshaded() {
  const Handle target = CreateTargetTexture();
  const Handle effect = CreateEffect(kPreshadedEffect);
  const Handle picture = HalvesTexture();
  const hlsl::EffectCompileResult compiled = hlsl::CompileEffect(kPreshadedEffect);
  int preshaded = 0;
  for (const hlsl::CompiledShader& shader : compiled.effect.shaders) preshaded += shader.preshader != nullptr;
  ReportLine("made %d %d", target != 0, effect != 0);
  ReportLine("preshaded %d", preshaded);
  Run([&](int frame) {
    const PreshadedParameters p = PreshadedFrame(frame);
    SetEffectMatrix(effect, "turn", p.turn);
    SetEffectMatrix(effect, "place", p.place);
    SetEffectVector4(effect, "tint", p.tint);
    SetEffectFloat(effect, "brightness", p.brightness);
    SetEffectFloat(effect, "angle", p.angle);
    SetEffectTexture(effect, "texture0", picture);
    RenderWorld();
    ReportLine("render_%d %d", frame, RenderEffectToTexture(target, effect));
    CopyTextureToBackBuffer(target);
  });
}

// Two cubes side by side: the left through kMeshEffect (white, red only),
// the right lit white without an effect, drawn after it.
void EffectMesh() {
  const Handle camera = CreateCamera(0);
  (void)camera;
  const Handle light = CreateLight(1);
  RotateEntity(light, 0, 0, 0, 0);
  const Handle left = CreateCube(), right = CreateCube();
  PositionEntity(left, -1.5f, 0, 6);
  PositionEntity(right, 1.5f, 0, 6);
  const Handle effect = CreateEffect(kMeshEffect);
  ReportLine("made %d %d", effect != 0, SetEntityEffect(effect, left));
  Run([&](int) {
    SetEffectMatrix(effect, "worldViewProj", EntityWorldViewProj(left));
    RenderWorld();
  });
}


// Fixed-function passes written as Direct3D 9 effects write them: no
// shaders (in any case), texture stages modulating the halves texture by
// the texture factor, and a lit pass whose colour is the material's
// emissive one, its quad shrunk to half by the world transform.
const char kFixedFunctionEffect[] = R"(
texture texture0;
float4x4 shrink = {0.5, 0, 0, 0,  0, 0.5, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};
float4 emissive = {0, 0, 1, 1};
technique Stages
{
    pass P0
    {
        vertexshader = NULL;
        PIXELSHADER = null;
        Lighting = false;
        texture[0] = <texture0>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = D3DTA_TFACTOR;
        ColorOp[1] = Disable;
        TextureFactor = 0xFF4080C0;
        MinFilter[0] = Point;
        MagFilter[0] = POINT;
    }
}
technique Lit
{
    pass P0
    {
        VertexShader = NULL;
        PixelShader = NULL;
        Lighting = TRUE;
        LightEnable[0] = FALSE;
        Ambient = 0;
        ColorVertex = FALSE;
        EmissiveMaterialSource = Material;
        MaterialEmissive = <emissive>;
        MaterialDiffuse = {0, 0, 0, 1};
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Diffuse;
        WorldTransform[0] = <shrink>;
    }
}
)";

// The device states the fixed-function effect sets, as a line.
std::string FixedFunctionStates(IDirect3DDevice9* d) {
  DWORD op = 0, arg2 = 0, factor = 0, filter = 0, lighting = 0;
  d->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  d->GetTextureStageState(0, D3DTSS_COLORARG2, &arg2);
  d->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
  d->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  d->GetRenderState(D3DRS_LIGHTING, &lighting);
  D3DMATERIAL9 material{};
  d->GetMaterial(&material);
  D3DMATRIX world{};
  d->GetTransform(D3DTS_WORLD, &world);
  IDirect3DPixelShader9* ps = nullptr;
  d->GetPixelShader(&ps);
  if (ps) ps->Release();
  char line[256];
  std::snprintf(line, sizeof line, "%lu %lu %08lx %lu %lu %g %g %p", op, arg2, factor, filter, lighting, material.Emissive.b,
                world._11, static_cast<void*>(ps));
  return line;
}

// Frame 2 through technique Stages, frame 3 through Lit, each with a pixel
// shader of our own set before (NULL in the pass must take it away, and
// the end of the effect must give it back with every other state).
void EffectFixedFunction() {
  const Handle target = CreateTargetTexture();
  const Handle effect = CreateEffect(kFixedFunctionEffect);
  const Handle picture = HalvesTexture();
  const hlsl::ShaderCompileResult white =
      hlsl::CompileShader("float4 White() : COLOR { return 1; }", "White", "ps_2_0");
  IDirect3DPixelShader9* ps = nullptr;
  if (white.log.ok) engine.device->CreatePixelShader(reinterpret_cast<const DWORD*>(white.effect.shaders[0].tokens.data()), &ps);
  ReportLine("made %d %d %d", target != 0, effect != 0, ps != nullptr);
  Run([&](int frame) {
    RenderWorld();
    SetEffectTechnique(effect, frame % 2 == 0 ? "Stages" : "Lit");
    SetEffectTexture(effect, "texture0", picture);
    engine.device->SetPixelShader(ps);
    const std::string before = FixedFunctionStates(engine.device);
    ReportLine("render_%d %d", frame, RenderEffectToTexture(target, effect));
    ReportLine("restored_%d %d", frame, FixedFunctionStates(engine.device) == before);
    engine.device->SetPixelShader(nullptr);
    CopyTextureToBackBuffer(target);
  });
}

// Arrays of shaders chosen by parameters: the pixel shader's colour by
// "pick" (a float set each frame), the vertex shader's size by "size" (an
// int, 1 at first: half the target).
const char kShaderArrayEffect[] = R"(
float pick = 0;
int size = 1;
float4 Colour(uniform float4 c) : COLOR { return c; }
float4 Place(float4 p : POSITION, uniform float scale) : POSITION { return float4(p.xy * scale, p.zw); }
PixelShader colours[3] = { compile ps_2_0 Colour(float4(1, 0, 0, 1)), compile ps_2_0 Colour(float4(0, 1, 0, 1)),
                           compile ps_2_0 Colour(float4(0, 0, 1, 1)) };
VertexShader places[2] = { compile vs_2_0 Place(1), compile vs_2_0 Place(0.5) };
technique T { pass P { VertexShader = (places[size]); PixelShader = (colours[pick]); } }
)";

// Frames 2, 3, 4, 5: pick 0, 1, 2 and 7 (past the end: the last); from
// frame 5 on, size 0 (the whole target).
void EffectShaderArray() {
  const Handle target = CreateTargetTexture();
  const Handle effect = CreateEffect(kShaderArrayEffect);
  ReportLine("made %d %d", target != 0, effect != 0);
  Run([&](int frame) {
    RenderWorld();
    const float picks[] = {0, 0, 0, 1, 2, 7};
    SetEffectFloat(effect, "pick", picks[std::min(frame, 5)]);
    if (frame >= 5) SetEffectFloat(effect, "size", 0.0f);  // an int takes the float's bits: those of 0.0 are 0
    ReportLine("render_%d %d", frame, RenderEffectToTexture(target, effect));
    CopyTextureToBackBuffer(target);
  });
}

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The effect file named by MARQUEE_PROBE_EFFECT, compiled.
hlsl::EffectCompileResult ProbeEffect() {
  const char* file = std::getenv("MARQUEE_PROBE_EFFECT");
  return hlsl::CompileEffect(file ? ReadWholeFile(file) : "");
}

// The probes draw their shaders' results as they are: no culling, depth,
// lighting, blending, alpha test or fog.
void SetProbeStates(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// Every shader of the effect file named by MARQUEE_PROBE_EFFECT assembled
// from our listing by the platform's assembler, and its instructions
// compared with our byte code: "same", "differs at instruction N", or
// "refused" with the assembler's first line. The assembler's lexer takes
// no exponents, so the literal constants are written out in full for it;
// it places the def instructions elsewhere, so they are compared as a set.
using Instruction = std::vector<DWORD>;

// The instructions of shader model 2 and 3 byte code (lengths in bits
// 24-27 of each opcode token), comments left out; the version token first.
std::vector<Instruction> Instructions(const DWORD* tokens, size_t count) {
  std::vector<Instruction> out;
  if (count == 0) return out;
  out.push_back({tokens[0]});
  for (size_t i = 1; i < count;) {
    const DWORD op = tokens[i];
    const size_t length = (op & 0xFFFF) == 0xFFFE ? (op >> 16 & 0x7FFF) : (op >> 24 & 0xF);
    if ((op & 0xFFFF) != 0xFFFE) out.emplace_back(tokens + i, tokens + std::min(count, i + 1 + length));
    i += 1 + length;
  }
  return out;
}

std::string PlainNumbers(const std::string& listing) {
  std::string out, word;
  auto flush = [&] {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (!word.empty() && end && *end == 0 && word.find_first_of("eE") != std::string::npos) {
      // Enough decimals for every digit the float has.
      char text[96];
      std::snprintf(text, sizeof text, "%.40f", v);
      std::string fixed = text;
      fixed.erase(fixed.find_last_not_of('0') + 1);
      if (fixed.back() == '.') fixed += '0';
      out += fixed;
    } else {
      out += word;
    }
    word.clear();
  };
  for (char c : listing) {
    if (c == ' ' || c == ',' || c == '\n') {
      flush();
      out += c;
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

void AssembleListings() {
  const hlsl::EffectCompileResult compiled = ProbeEffect();
  ReportLine("listings %d", compiled.log.ok ? static_cast<int>(compiled.effect.shaders.size()) : -1);
  for (size_t k = 0; k < compiled.effect.shaders.size(); ++k) {
    const hlsl::CompiledShader& shader = compiled.effect.shaders[k];
    if (shader.tokens.empty()) continue;
    const std::string listing = PlainNumbers(shader.assembly);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr =
        D3DXAssembleShader(listing.c_str(), static_cast<UINT>(listing.size()), nullptr, nullptr, 0, &code, &errors);
    std::string verdict;
    if (FAILED(hr) || !code) {
      std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
      // "Line N: ..." names where the assembler stopped (the line, or the
      // one after it): both are reported.
      int line = 0;
      std::sscanf(message.c_str(), "Line %d", &line);
      std::string text, before;
      std::istringstream lines(listing);
      for (int n = 0; n < line && std::getline(lines, text); ++n)
        if (n + 1 < line) before = text;
      auto trim = [](const std::string& t) { return t.substr(std::min(t.size(), t.find_first_not_of(' '))); };
      verdict = "refused near \"" + trim(before) + "\" \"" + trim(text) + "\": " + message.substr(0, message.find('\n'));
    } else {
      const auto* theirs_tokens = static_cast<const DWORD*>(code->GetBufferPointer());
      const size_t theirs_count = code->GetBufferSize() / 4;
      std::vector<Instruction> ours = Instructions(reinterpret_cast<const DWORD*>(shader.tokens.data()), shader.tokens.size());
      std::vector<Instruction> theirs = Instructions(theirs_tokens, theirs_count);
      const bool model_1 = (shader.tokens[0] >> 8 & 0xFF) < 2;
      if (model_1) {  // no lengths: the streams as they are
        ours = {Instruction(shader.tokens.begin(), shader.tokens.end())};
        theirs = {Instruction(theirs_tokens, theirs_tokens + theirs_count)};
      }
      auto split_defs = [](std::vector<Instruction>& all) {
        std::vector<Instruction> defs;
        std::vector<Instruction> rest;
        for (Instruction& i : all) ((i[0] & 0xFFFF) == 0x51 ? defs : rest).push_back(i);
        std::sort(defs.begin(), defs.end());
        all = rest;
        return defs;
      };
      const std::vector<Instruction> our_defs = split_defs(ours), their_defs = split_defs(theirs);
      verdict = our_defs == their_defs ? "same" : "differs in the def instructions";
      for (size_t i = 0; verdict == "same" && i < std::max(ours.size(), theirs.size()); ++i)
        if (i >= ours.size() || i >= theirs.size() || ours[i] != theirs[i]) verdict = "differs at instruction " + std::to_string(i);
    }
    if (code) code->Release();
    if (errors) errors->Release();
    ReportLine("listing_%zu %s %s %s", k + 1, shader.entry.c_str(), shader.profile.c_str(), verdict.c_str());
  }
  Run([](int) { RenderWorld(); });
}

// A cube above a floor, lit by a point light high above them; with
// `shadows` the shadow pass draws them.
void ShadowFloor(bool shadows) {
  CreateCamera(0);
  const Handle light = CreateLight(2);
  PositionEntity(light, 0, 30, 10);
  const Handle floor = CreateCube(), cube = CreateCube();
  ScaleMesh(floor, 12, 0.2f, 12);
  PositionEntity(floor, 0, -2, 10);
  PositionEntity(cube, 0, 1, 10);
  ReportLine("enable_shadows %d", shadows ? EnableShadows(1) : 0);
  if (shadows) ReportLine("enable_again %d", EnableShadows(1));
  Run([](int) { RenderWorld(); });
}


// ---- the differential probe


struct ProbeVertex {
  float position[4];
  float inputs[10][4];  // TEXCOORD0 to 7, COLOR0, COLOR1
};

IDirect3DVertexShader9* ProbeVertexShader(const char* profile) {
  const hlsl::ShaderCompileResult r = hlsl::CompileShader(kProbeVertexShader, "Pass", profile);
  IDirect3DVertexShader9* shader = nullptr;
  if (!r.log.ok || r.effect.shaders.empty() ||
      FAILED(engine.device->CreateVertexShader(reinterpret_cast<const DWORD*>(r.effect.shaders[0].tokens.data()), &shader))) {
    ReportLine("probe_vertex_shader_failed %s %s", profile, r.log.error_lines.c_str());
    return nullptr;
  }
  return shader;
}

// Every pixel shader of the effect file named by MARQUEE_PROBE_EFFECT, one
// a frame (frame k draws the k-th), over the whole target.
void ShaderProbe() {
  IDirect3DDevice9* d = engine.device;
  const hlsl::EffectCompileResult compiled = ProbeEffect();
  const std::vector<int> probes = ProbeShaders(compiled.effect);
  ReportLine("probe_shaders %d", compiled.log.ok ? static_cast<int>(probes.size()) : -1);
  const hlsl::ParameterValues values = ProbeValues(compiled.effect);

  IDirect3DVertexShader9* vs2 = ProbeVertexShader("vs_2_0");
  IDirect3DVertexShader9* vs3 = ProbeVertexShader("vs_3_0");
  std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}};
  for (BYTE i = 0; i < 10; ++i)
    elements.push_back({0, static_cast<WORD>(16 + 16 * i), D3DDECLTYPE_FLOAT4, 0,
                        static_cast<BYTE>(i < 8 ? D3DDECLUSAGE_TEXCOORD : D3DDECLUSAGE_COLOR),
                        static_cast<BYTE>(i < 8 ? i : i - 8)});
  elements.push_back(D3DDECL_END());
  IDirect3DVertexDeclaration9* declaration = nullptr;
  d->CreateVertexDeclaration(elements.data(), &declaration);

  // The corners, placed so that pixel (x, y) gets u = (x + 0.5) / width.
  ProbeVertex quad[4];
  const float w = kProbeWidth, h = kProbeHeight;
  for (int corner = 0; corner < 4; ++corner) {
    const float u = static_cast<float>(corner & 1), v = static_cast<float>(corner >> 1);
    ProbeVertex& q = quad[corner];
    q.position[0] = u ? 1 - 1 / w : -1 - 1 / w;
    q.position[1] = v ? -1 + 1 / h : 1 + 1 / h;
    q.position[2] = 0.5f;
    q.position[3] = 1;
    for (int i = 0; i < 10; ++i) {
      const hlsl::Float4 in = ProbeInput(i < 8 ? "TEXCOORD" : "COLOR", i < 8 ? i : i - 8, u, v);
      for (int c = 0; c < 4; ++c) q.inputs[i][c] = in[c];
    }
  }
  for (DWORD s = 0; s < 16; ++s) {
    IDirect3DTexture9* texture = nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(d->CreateTexture(kProbeTextureSize, kProbeTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                nullptr)))
      continue;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
      for (int y = 0; y < kProbeTextureSize; ++y)
        for (int x = 0; x < kProbeTextureSize; ++x)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
              ProbeTexel(static_cast<int>(s), x, y);
      texture->UnlockRect(0);
    }
    d->SetTexture(s, texture);
    d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  }
  SetProbeStates(d);

  std::vector<IDirect3DPixelShader9*> shaders;
  for (size_t k = 0; k < probes.size(); ++k) {
    const hlsl::CompiledShader& shader = compiled.effect.shaders[probes[k]];
    IDirect3DPixelShader9* ps = nullptr;
    if (FAILED(d->CreatePixelShader(reinterpret_cast<const DWORD*>(shader.tokens.data()), &ps)))
      ReportLine("probe_refused_%zu %s", k + 1, shader.entry.c_str());
    shaders.push_back(ps);
    ReportLine("probe_%zu %s %s", k + 1, shader.entry.c_str(), shader.profile.c_str());
  }
  Run([&](int frame) {
    const size_t k = std::min(probes.size(), static_cast<size_t>(frame)) - 1;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, kProbeClear, 1.0f, 0);
    if (probes.empty() || !shaders[k]) return;
    const hlsl::CompiledShader& shader = compiled.effect.shaders[probes[k]];
    const std::vector<hlsl::Float4> registers = hlsl::ConstantRegisters(shader, values);
    d->SetVertexDeclaration(declaration);
    d->SetVertexShader(shader.profile == "ps_3_0" ? vs3 : vs2);
    d->SetPixelShader(shaders[k]);
    if (!registers.empty()) d->SetPixelShaderConstantF(0, registers[0].data(), static_cast<UINT>(registers.size()));
    for (const auto& [reg, value] : hlsl::IntegerRegisters(shader, values))
      d->SetPixelShaderConstantI(static_cast<UINT>(reg), value.data(), 1);
    if (SUCCEEDED(d->BeginScene())) {
      d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ProbeVertex));
      d->EndScene();
    }
  });
}

// Every vertex shader of the effect file named by MARQUEE_PROBE_EFFECT
// draws the probe's grid of points, one probed output a frame (frame k
// shows the k-th), shown by a pixel shader of its own.
void VertexProbeScene() {
  IDirect3DDevice9* d = engine.device;
  const hlsl::EffectCompileResult compiled = ProbeEffect();
  const std::vector<VertexProbe> probes = VertexProbes(compiled.effect);
  ReportLine("vertex_probes %d", compiled.log.ok ? static_cast<int>(probes.size()) : -1);
  const hlsl::ParameterValues values = VertexProbeValues(compiled.effect);
  static const std::map<std::string, BYTE> kUsages = {
      {"POSITION", D3DDECLUSAGE_POSITION}, {"NORMAL", D3DDECLUSAGE_NORMAL}, {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
      {"COLOR", D3DDECLUSAGE_COLOR}, {"TANGENT", D3DDECLUSAGE_TANGENT}, {"BINORMAL", D3DDECLUSAGE_BINORMAL},
      {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT}, {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"PSIZE", D3DDECLUSAGE_PSIZE}};
  struct Drawn {
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    std::vector<float> vertices;
    UINT stride = 0;
    std::vector<hlsl::Float4> constants;
    std::vector<std::pair<int, std::array<int, 4>>> integers;
  };
  std::vector<Drawn> drawn(probes.size());
  const int points = kVertexProbeColumns * kVertexProbeRows;
  for (size_t k = 0; k < probes.size(); ++k) {
    const hlsl::CompiledShader& shader = compiled.effect.shaders[probes[k].shader];
    const hlsl::IrProgram& ir = *shader.program;
    Drawn& p = drawn[k];
    if (FAILED(d->CreateVertexShader(reinterpret_cast<const DWORD*>(shader.tokens.data()), &p.vs)))
      ReportLine("vertex_probe_refused_%zu %s", k + 1, shader.entry.c_str());
    const hlsl::ShaderCompileResult show = hlsl::CompileShader(VertexProbePixelShader(ir.outputs[probes[k].output]), "Show", "ps_2_0");
    if (!show.log.ok || FAILED(d->CreatePixelShader(reinterpret_cast<const DWORD*>(show.effect.shaders[0].tokens.data()), &p.ps)))
      ReportLine("vertex_probe_show_failed_%zu", k + 1);
    std::vector<D3DVERTEXELEMENT9> elements;
    for (size_t i = 0; i < ir.inputs.size(); ++i) {
      auto usage = kUsages.find(ir.inputs[i].name);
      elements.push_back({0, static_cast<WORD>(16 * i), D3DDECLTYPE_FLOAT4, 0,
                          usage != kUsages.end() ? usage->second : static_cast<BYTE>(D3DDECLUSAGE_TEXCOORD),
                          static_cast<BYTE>(ir.inputs[i].index)});
    }
    elements.push_back(D3DDECL_END());
    d->CreateVertexDeclaration(elements.data(), &p.declaration);
    p.stride = static_cast<UINT>(16 * std::max<size_t>(1, ir.inputs.size()));
    for (int point = 0; point < points; ++point)
      for (const hlsl::IrSemantic& in : ir.inputs) {
        const hlsl::Float4 v = VertexProbeInput(in.name, in.index, point);
        p.vertices.insert(p.vertices.end(), v.begin(), v.end());
      }
    p.constants = hlsl::ConstantRegisters(shader, values);
    p.integers = hlsl::IntegerRegisters(shader, values);
    ReportLine("vertex_probe_%zu %s %s", k + 1, shader.entry.c_str(), shader.profile.c_str());
  }
  SetProbeStates(d);
  const float one = 1.0f;
  d->SetRenderState(D3DRS_POINTSIZE, *reinterpret_cast<const DWORD*>(&one));
  Run([&](int frame) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, kProbeClear, 1.0f, 0);
    if (probes.empty()) return;
    const Drawn& p = drawn[std::min(probes.size(), static_cast<size_t>(frame)) - 1];
    if (!p.vs || !p.ps || p.vertices.empty()) return;
    d->SetVertexDeclaration(p.declaration);
    d->SetVertexShader(p.vs);
    d->SetPixelShader(p.ps);
    if (!p.constants.empty()) d->SetVertexShaderConstantF(0, p.constants[0].data(), static_cast<UINT>(p.constants.size()));
    for (const auto& [reg, value] : p.integers) d->SetVertexShaderConstantI(static_cast<UINT>(reg), value.data(), 1);
    if (SUCCEEDED(d->BeginScene())) {
      d->DrawPrimitiveUP(D3DPT_POINTLIST, static_cast<UINT>(points), p.vertices.data(), p.stride);
      d->EndScene();
    }
  });
}

}  // namespace

const std::map<std::string, std::function<void()>>& ScenesEffects() {
  static const std::map<std::string, std::function<void()>> scenes = {
      {"effect_results", EffectResults},
      {"effect_quad", EffectQuad},
      {"effect_mesh", EffectMesh},
      {"effect_fixed_function", EffectFixedFunction},
      {"effect_shader_array", EffectShaderArray},
      {"effect_preshaded", EffectPreshaded},
      {"shader_probe", ShaderProbe},
      {"vertex_probe", VertexProbeScene},
      {"assemble_listings", AssembleListings},
      {"shadow_floor", [] { ShadowFloor(false); }},
      {"shadow_floor_shadowed", [] { ShadowFloor(true); }},
  };
  return scenes;
}
