/*
 * Shows a picture in a second window and keeps it at a fixed offset from the main one. OpenOverlay
 * copies the slot into the shared state and creates the window, then StartOverlayFollower hands
 * FollowMainWindow to the host to run on a thread. CloseOverlayWindow ends that thread before it
 * closes the window.
 */
#include "app/overlay_window.h"

#include <climits>

#include "app/main_settings.h"
#include "app/template_slots.h"
#include "engine/core.h"
#include "engine/host.h"

OverlayState overlay;

OverlaySlot ReadOverlaySlot() {
  SlotCursor cursor(SlotId::ZOMK_OV);
  OverlaySlot slot;
  slot.overlay_length = cursor.NextInt();
  slot.overlay_enabled = cursor.NextInt();
  slot.overlay_x = cursor.NextInt();
  slot.overlay_y = cursor.NextInt();
  const SlotPayload payload = cursor.Payload();
  slot.overlay_picture = payload.data;
  slot.picture_bytes = UsedPayloadLength(slot.overlay_length, payload.room);
  return slot;
}

int OverlayPlace(int main, int32_t offset) {
  // The sum is taken in 64 bits because two ints can overflow: 2147483647 + 10 is held at INT_MAX
  // instead.
  const int64_t place = int64_t{main} + offset;
  return static_cast<int>(place < INT_MIN ? INT_MIN : place > INT_MAX ? INT_MAX : place);
}

void OpenOverlay() {
  if (fullscreen != 0) return;
  const OverlaySlot slot = ReadOverlaySlot();
  overlay.overlay_length = slot.overlay_length;
  overlay.overlay_enabled = slot.overlay_enabled;
  overlay.overlay_x = slot.overlay_x;
  overlay.overlay_y = slot.overlay_y;
  // The fields above are stored even when no window follows; overlay_window then stays 0, which
  // the start and close functions test.
  if (slot.overlay_length <= 0 || slot.overlay_enabled != 1) return;

  const WindowRect main = MainWindowRect();
  overlay.main_x = main.left;
  overlay.main_y = main.top;
  overlay.overlay_image = DecodeOverlayPicture(slot.overlay_picture, static_cast<int>(slot.picture_bytes));
  overlay.overlay_w = overlay.overlay_image.width;
  overlay.overlay_h = overlay.overlay_image.height;
  overlay.overlay_window = OpenLayeredWindow(OverlayPlace(main.left, overlay.overlay_x),
                                             OverlayPlace(main.top, overlay.overlay_y), overlay.overlay_image);
}

void StartOverlayFollower() {
  if (overlay.overlay_window == 0 || overlay.overlay_enabled != 1 || fullscreen != 0) return;
  overlay.follower_thread = HostStartOverlayFollower(FollowMainWindow);
}

// Runs on the follower's thread: it reads only what start-up fixed before
// the thread began, and writes only main_x and main_y.
void FollowMainWindow() {
  WindowRect main{};
  // If the owner's rectangle cannot be read, the stored corner and the overlay stay where they
  // were for this step.
  if (!OwnerWindowRect(overlay.overlay_window, &main)) return;
  overlay.main_x = main.left;
  overlay.main_y = main.top;
  MoveLayeredWindow(overlay.overlay_window, OverlayPlace(main.left, overlay.overlay_x),
                    OverlayPlace(main.top, overlay.overlay_y));
}

bool CloseOverlayWindow() {
  // The follower may still be moving the window, so its thread has to finish first.
  if (!HostStopOverlayFollower()) return false;
  if (overlay.overlay_window != 0) CloseLayeredWindow(overlay.overlay_window);
  return true;
}
