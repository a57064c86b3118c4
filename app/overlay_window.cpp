#include "app/overlay_window.h"

// No overlay window is opened yet, so there is nothing to follow.
void StartOverlayFollower() {}

void CloseOverlayWindow() {}
