// The shader layers: the pixel-shader layer over the rendered frame
// (ZOMK_SH) and the object effect of the 3D object (ZOMK_VS).
#pragma once

// The pointer position for the object effect's "mouse" vector.
void UpdateMouse();
// The object effect's parameters, before RenderWorld.
void FeedObjectEffect();
// After RenderWorld: the frame into the screen target, through the layer's
// effect.
void ApplyShaderLayer();
// After the late pass: the late sprites onto the layer's output, copied to
// the back buffer. Without the layer the late sprites stay queued for the
// next RenderWorld.
void FinishShaderLayer();
