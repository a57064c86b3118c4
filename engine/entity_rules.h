// The rules of the 3D entities that need no device: the world matrix's
// rebuild order, turning, light directions and kinds, camera projections,
// texture slots and the shadow light's matrices. Platform-free.
#pragma once

#include "engine/frame_timing.h"
#include "engine/mesh_records.h"

// Degrees to radians, as the engine has always converted them.
constexpr float kDegreesToRadians = 0.017453f;

// A rotation set (yaw, pitch, roll in degrees) as a matrix.
Matrix4 RotationOfSet(Vec3 yaw_pitch_roll);

// world = scale x pre-turn x turn, with the translation row kept.
void RebuildWorld(MeshRecord& mesh);

// normalize(cos p sin y, sin p, cos p cos y) of degrees.
Vec3 LightDirectionOf(float yaw_deg, float pitch_deg);

// The light a CreateLight of this kind makes: 2 point, 3 spot, any other
// directional.
LightParams LightOfKind(int kind);

// Whether relative turns do anything yet: once Flip has measured a frame
// time above 0.
bool TurnsThisFrame(const FrameTiming& timing);
// What a relative turn of `degrees` comes to this frame: nothing until Flip
// has measured a frame time above 0; with time scaling on, scaled by 60 x
// the frame's seconds.
float TurnStep(const FrameTiming& timing, float degrees);

// Angles that grow every frame are kept within one turn, so that adding a
// small step never stops changing them.
Vec3 AddTurn(Vec3 angles, Vec3 step);
// The same for a sprite's angle in radians.
float AddTurnRadians(float radians, float step);

// The camera's projection: orthographic (w / 50 x zoom, h / 50 x zoom)
// when zoom is not 0, else perspective with its field of view and w / h.
Matrix4 CameraProjectionFor(const CameraRecord& camera);

// EntityTexture's slot rules (the texture already checked).
void SetSlotTexture(MeshRecord& mesh, Handle texture);

// The shadow light's view and projection: from the light's position towards
// its target with y up (z up when the light stands on the vertical through
// its target); field of view 1.04718 radians, aspect 1, near 1, far = the
// light's range. False when the light stands on its target or the matrices
// are not finite: the meshes are then drawn unshadowed.
bool ShadowLightMatrices(const LightRecord& light, Matrix4* view, Matrix4* projection);
