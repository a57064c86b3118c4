// The mesh passes of RenderWorld and shadow mode. Platform-free.
#pragma once

// on != 0: compiles the built-in shadow-map effect and makes the shadow
// map, its depth surface and the white scene texture; 1 when all of them
// exist (already on: nothing changes), 0 with shadow mode off otherwise.
// on = 0: releases them; 1. No device: 0.
int EnableShadows(int on);

// ---- inside the engine
// RenderWorld's mesh step, called with the frame's scene open: the plain
// pass, or in shadow mode the shadow pass, which closes the frame's scene,
// opens and closes scenes of its own and opens the frame's scene again.
// False when that scene could not be opened again.
bool DrawMeshes();
// Makes the shadow map, its depth surface and the white scene texture
// (EnableShadows does, after compiling its effect); false when any of them
// cannot be made, with none of them left.
bool MakeShadowObjects();
