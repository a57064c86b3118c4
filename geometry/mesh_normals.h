// Vertex normals from the triangles: each vertex's normal is the sum of the
// unit normals of the triangles that use it (by index, not by position),
// each weighted by the triangle's angle at that vertex, made unit length;
// the normals the Direct3D 9 helper library computes, as measured (within
// 1.3e-7 on its cylinder and torus). Platform-free.
#pragma once

#include "geometry/mesh_data.h"

// Triangles without area add nothing; a vertex only they use gets the
// normal (0, 0, 0).
void ComputeNormals(MeshData& mesh);
