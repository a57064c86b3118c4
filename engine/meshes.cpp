#include "engine/meshes.h"

bool SetMeshDrawOrder(Handle, int) { return false; }
