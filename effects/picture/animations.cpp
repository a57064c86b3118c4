#include "effects/picture/animations.h"

#include "app/element_timers.h"
#include "engine/textures_sprites.h"

Animation animation1;
Animation animation2;

void PrepareOpening() {
  if (animation1.opening == 1) ClearFadeIn(element_timers[kTimerAnim1]);
}

// The animations' pictures are not loaded yet: nothing to queue.
void DrawAnimations(DrawPass, uint32_t) {}

int Animation1CanPlayBack() { return animation1.sprite != 0 && animation1.opening == 1 ? 1 : 0; }

OpeningEvents TrackOpening(int exit_state) {
  OpeningEvents events;
  if (!Animation1CanPlayBack()) return events;
  Animation& a = animation1;
  const int fade_layers = show.fade_layers_on_exit;
  const int frame = SpriteFrame(a.sprite);
  if (frame == a.frame_count - 1 && exit_state == 0) {
    a.hold_frame = a.frame_count - 1;
    events.opening_finished = true;
  }
  if (frame == 0 && fade_layers == 0 && exit_state == 1) a.hold_frame = 0;
  if (frame == 0 && fade_layers == 1 && exit_state == 4) events.played_back = true;
  if (a.hold_frame != -1) {
    SetSpriteFrame(a.sprite, a.hold_frame);
    if (exit_state == 1 && fade_layers == 0) events.played_back = true;
  }
  return events;
}

void ReverseAnimation1() {
  SetSpriteFrame(animation1.sprite, animation1.frame_count - 1);
  SetSpriteAnimDirection(animation1.sprite, -1);
  animation1.hold_frame = -1;
}
