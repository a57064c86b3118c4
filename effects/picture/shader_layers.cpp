#include "effects/picture/shader_layers.h"

// No shader source is compiled yet: the frame passes unchanged.
void UpdateMouse() {}

void FeedObjectEffect() {}

void ApplyShaderLayer() {}

void FinishShaderLayer() {}
