// The matrices and vectors of meshes, lights and cameras that the effects
// are fed with. A pointer returned stays valid; the two result buffers
// (world x view x projection, and the transposed world) change at the next
// call that uses the same buffer. Null for a handle not in its list.
// Platform-free.
#pragma once

#include "engine/object_list.h"

// world x V x P, with the view and projection set on the device.
const float* EntityWorldViewProj(Handle mesh);
const float* EntityWorldViewProjT(Handle mesh);
// The mesh's live world matrix (writing through it moves the mesh).
float* EntityMatrix(Handle mesh);
const float* EntityMatrixT(Handle mesh);
float* LightDirection(Handle light);
float* LightProjection(Handle light);
float* CameraView(Handle camera);
const float* CameraViewT(Handle camera);
float* CameraProjection(Handle camera);
float* CameraPosition(Handle camera);

// An effect for the mesh (0: fixed-function drawing again); 1 / 0.
int SetEntityEffect(Handle effect, Handle mesh);
