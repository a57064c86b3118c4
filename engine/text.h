// Plain screen texts with the engine font: queued by DrawText, drawn by
// FlushText (inside RenderWorld and RenderToTexture, or when called).
#pragma once

#include <windows.h>
#undef DrawText  // the engine's own DrawText, not the Win32 macro

// Creates the engine font and its sprite; false when it fails.
bool CreateEngineFont();

// Queues a text at (x, y) with the text settings; returns 0. An empty text,
// or a call while the device is lost, queues nothing.
int DrawText(int x, int y, const char* text);

// Draws every queued text, font by font, and empties the queue; returns 0.
int FlushText();

// Around a device reset.
void LoseFonts();
void RestoreFonts();
