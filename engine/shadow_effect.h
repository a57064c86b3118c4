// The built-in shadow-map effect's source text. Platform-free.
#pragma once

// Techniques "RenderShadow" (light-space depth into the shadow map),
// "RenderScene" (lit, with 2 x 2 percentage-closer filtering of the map)
// and "RenderLight" (unused by the engine).
extern const char kShadowEffectSource[];
