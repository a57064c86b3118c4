#include "effects/picture/object3d.h"

// No model is loaded yet.
void ShowObject3D() {}

void TurnObject3D() {}
