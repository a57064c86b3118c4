#include "app/diagnostics.h"

#include "app/main_loop_state.h"

// The lines are not written yet; the toggle already works.
void DrawDiagnostics() {
  if (main_loop.diagnostics_on != 1) return;
}
