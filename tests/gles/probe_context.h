// What the GLSL differential tests share: an OpenGL ES 3.0 context of
// Mesa's on no surface (EGL, no X needed), the probe's target, and the
// corpus files' text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Made once for the whole run; false with `why` when it cannot be.
bool MakeProbeContext(std::string& why);
// The 320 x 240 RGBA8 target, bound, its viewport set.
void BindProbeTarget();
// The target's picture as 0xAARRGGBB, row by row from the top as
// Direct3D's (the engine's wrapper turns Direct3D's top row into
// OpenGL's first).
std::vector<uint32_t> ReadProbeTarget();
std::string ReadCorpusFile(const std::string& name);
