// The diagnostics overlay that Ctrl+F12 toggles: text lines of the show's
// internal state, drawn last in the frame.
#pragma once

// Queues the lines and flushes them while main_loop.diagnostics_on is 1.
void DrawDiagnostics();
