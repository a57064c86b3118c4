// What the 3D side's units share on the Direct3D side: our records' values
// as Direct3D structures, and turning engine geometry into a mesh record.
// Private to the engine.
#pragma once

#include <d3d9.h>

#include "engine/device_mesh.h"

#include "geometry/mesh_data.h"
#include "engine/mesh_records.h"

D3DMATRIX ToD3DMatrix(const Matrix4& matrix);
Matrix4 FromD3DMatrix(const D3DMATRIX& matrix);
D3DMATERIAL9 ToD3DMaterial(const Material& material);
Material FromD3DMaterial(const D3DMATERIAL9& material);

// A mesh in the engine's vertex format holding the geometry (one subset),
// or null.
DeviceMesh* CreateEngineMesh(const MeshData& data);
// Appends a mesh record for a made mesh: the record owns it from now on.
MeshRecord& AppendMesh(DeviceMesh* mesh);
