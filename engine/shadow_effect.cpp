/*
 * Holds the HLSL text of a shadow-mapping effect with three techniques. RenderShadow has to run
 * first, with the light's matrices, to write depth as z / w into the map; RenderScene then runs
 * with the camera's matrices and compares each pixel's depth from the light with that map.
 * RenderLight draws a textured model in the light's colour and reads no shadow. The techniques
 * share g_mWorldView and g_mProj, so these must be set again between the light's pass and the
 * camera's.
 */
#include "engine/shadow_effect.h"

// PixScene works in camera view space, so the light's position and direction must be given in it,
// the direction at unit length for the cone test. Clip x -0.5 and y 0.5 land at 0.25, 0.25 in the
// map, y being flipped. The map is point sampled because depths must be compared before blending:
// four results of 0 or 1 are weighted by the place within the texel. With ambient 0.3, a facing
// surface half in shadow gets 0.5 x 0.7 + 0.3 = 0.65. SMAP_SIZE must match the map's real size,
// and the epsilon keeps a surface from shadowing itself through rounding.
const char kShadowEffectSource[] = R"(// Shadow mapping: depth from the light, then the scene lit through it.
#define SMAP_SIZE 512

float SHADOW_EPSILON = 0.00005f;

float4x4 g_mWorldView;        // world x view (of the light or of the camera)
float4x4 g_mProj;             // projection (of the light or of the camera)
float4x4 g_mViewToLightProj;  // camera view space to the light's clip space
float4 g_vMaterial;           // the surface's diffuse colour
float3 g_vLightPos;           // where the light stands
float3 g_vLightDir;           // where it points
float4 g_vLightDiffuse = float4(1.0f, 1.0f, 1.0f, 1.0f);
float4 g_vLightAmbient = float4(0.3f, 0.3f, 0.3f, 1.0f);
float g_fCosTheta;            // cosine of the light's half cone

texture g_txScene;
texture g_txShadow;

sampler2D g_samScene = sampler_state {
  Texture = <g_txScene>;
  MinFilter = Linear;
  MagFilter = Linear;
  MipFilter = Linear;
};

sampler2D g_samShadow = sampler_state {
  Texture = <g_txShadow>;
  MinFilter = Point;
  MagFilter = Point;
  MipFilter = Point;
  AddressU = Clamp;
  AddressV = Clamp;
};

// ---- the scene, lit and shadowed

void VertScene(float4 iPos : POSITION, float3 iNormal : NORMAL, float2 iTex : TEXCOORD0,
               out float4 oPos : POSITION, out float2 oTex : TEXCOORD0, out float4 vPos : TEXCOORD1,
               out float3 vNormal : TEXCOORD2, out float4 vPosLight : TEXCOORD3) {
  vPos = mul(iPos, g_mWorldView);
  oPos = mul(vPos, g_mProj);
  vNormal = mul(iNormal, (float3x3)g_mWorldView);
  oTex = iTex;
  vPosLight = mul(vPos, g_mViewToLightProj);
}

// 1 where the map holds something at least as far from the light.
float Lit(float2 at, float depth) {
  return step(depth, tex2D(g_samShadow, at).r + SHADOW_EPSILON);
}

float4 PixScene(float2 iTex : TEXCOORD0, float4 vPos : TEXCOORD1, float3 vNormal : TEXCOORD2,
                float4 vPosLight : TEXCOORD3) : COLOR {
  float4 diffuse = g_vLightAmbient * g_vMaterial;
  float3 toPixel = normalize(vPos.xyz - g_vLightPos);
  if (dot(toPixel, g_vLightDir) > g_fCosTheta) {
    // The pixel's place in the map, and the four texels around it.
    float2 at = 0.5f * vPosLight.xy / vPosLight.w + float2(0.5f, 0.5f);
    at.y = 1.0f - at.y;
    float depth = vPosLight.z / vPosLight.w;
    float texel = 1.0f / SMAP_SIZE;
    float s0 = Lit(at, depth);
    float s1 = Lit(at + float2(texel, 0.0f), depth);
    float s2 = Lit(at + float2(0.0f, texel), depth);
    float s3 = Lit(at + float2(texel, texel), depth);
    float2 weight = frac(at * SMAP_SIZE);
    float amount = lerp(lerp(s0, s1, weight.x), lerp(s2, s3, weight.x), weight.y);
    float facing = saturate(dot(-toPixel, normalize(vNormal)));
    diffuse = (facing * amount * (1.0f - g_vLightAmbient) + g_vLightAmbient) * g_vMaterial;
  }
  return tex2D(g_samScene, iTex) * diffuse;
}

// ---- the light's own model

void VertLight(float4 iPos : POSITION, float3 iNormal : NORMAL, float2 iTex : TEXCOORD0,
               out float4 oPos : POSITION, out float2 oTex : TEXCOORD0) {
  oPos = mul(mul(iPos, g_mWorldView), g_mProj);
  oTex = iTex;
}

float4 PixLight(float2 iTex : TEXCOORD0) : COLOR {
  return tex2D(g_samScene, iTex) * g_vLightDiffuse;
}

// ---- depth from the light

void VertShadow(float4 iPos : POSITION, float3 iNormal : NORMAL, out float4 oPos : POSITION,
                out float2 depth : TEXCOORD0) {
  oPos = mul(mul(iPos, g_mWorldView), g_mProj);
  depth = oPos.zw;
}

float4 PixShadow(float2 depth : TEXCOORD0) : COLOR {
  return depth.x / depth.y;
}

technique RenderScene {
  pass P0 {
    VertexShader = compile vs_2_0 VertScene();
    PixelShader = compile ps_2_0 PixScene();
  }
}

technique RenderLight {
  pass P0 {
    VertexShader = compile vs_2_0 VertLight();
    PixelShader = compile ps_2_0 PixLight();
  }
}

technique RenderShadow {
  pass P0 {
    VertexShader = compile vs_2_0 VertShadow();
    PixelShader = compile ps_2_0 PixShadow();
  }
}
)";
