// Meshes, camera, lights and fog. Meshes arrive with the 3D object; until
// then the mesh list is empty.
#pragma once

#include "engine/object_list.h"

// Moves a mesh to the end (1) or the start (0) of the mesh list; false when
// the handle is not a mesh.
bool SetMeshDrawOrder(Handle mesh, int where);
