// Meshes, camera, lights and fog: the built-in shapes and models read from
// memory, their placement, orientation, textures and visibility; the
// camera; Direct3D lights; linear fog. RenderWorld draws the meshes (see
// mesh_passes.h). Handles are record addresses (object_list.h); an unknown
// handle returns 0 and changes nothing. Angles are degrees. Platform-free.
#pragma once

#include "engine/object_list.h"

// ---- meshes (0 when the shape cannot be made)
Handle CreateCube();
Handle CreateSphere(int segments);
Handle CreateCylinder(int segments, float length);
Handle CreateTorus(float inner_radius, float outer_radius, int segments);
Handle CreateTeapot();
Handle CreatePyramid(float width, float height, float depth);
// A 3DS, X or B3D model held in memory; 0, with no record left, when it
// cannot be read.
Handle LoadMeshFromMemory(const void* data, int length);

// Scales the vertices so that the mesh spans sx, sy, sz (measured from the
// origin); all three must be above 0.
int ScaleMesh(Handle mesh, float sx, float sy, float sz);
// A mesh or a light.
int PositionEntity(Handle entity, float x, float y, float z);
// A mesh: rotation set 0 or 1 = (yaw ay, pitch ax, roll az). A light: yaw
// ax, pitch ay.
int RotateEntity(Handle entity, float ax, float ay, float az, int set);
// Adds to rotation set 0 (a light's yaw and pitch); nothing until Flip has
// measured a frame.
int TurnEntity(Handle entity, float ax, float ay, float az);
int HideEntity(Handle mesh, int value);
// Puts a texture in the mesh's slot 0, or clears it with 0.
int EntityTexture(Handle mesh, Handle texture);

// ---- camera, lights, fog
// zoom 0: a 45-degree perspective; otherwise an orthographic view of
// (viewport / 50 x zoom) units.
Handle CreateCamera(float zoom);
// 2 point, 3 spot, any other kind directional.
Handle CreateLight(int kind);
// colour_bgr is 0xBBGGRR; fog stays on from now on.
int SetFog(int colour_bgr, float start, float end);

// ---- inside the engine
// Moves a mesh to the end (1) or the start (0) of the mesh list; false when
// the handle is not a mesh.
bool SetMeshDrawOrder(Handle mesh, int where);
