// Plain screen texts with the engine font: queued by DrawText, drawn by
// FlushText (inside RenderWorld and RenderToTexture, or when called).
#pragma once

// Queues a text at (x, y) with the text settings; returns 0. An empty text,
// or a call while the device is lost, queues nothing.
int DrawText(int x, int y, const char* text);

// Draws every queued text, font by font, and empties the queue; returns 0.
int FlushText();

// ---- inside the engine
// Creates the engine font and its sprite and registers them for device
// resets (the display open); false when the font cannot be made.
bool CreateEngineFont();
