// The 3D object scene (ZOMK_3D): one lit model that turns every frame.
#pragma once

// When the pre-roll has ended: the object becomes visible.
void ShowObject3D();
void TurnObject3D();
