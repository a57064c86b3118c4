#include "engine/sprite_pass.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

// The frame, its offset and the last frame are template values (the bob
// field's offset is a random frame of the template's own count): summed in
// 64 bits, and the frame shown is always one of the strip's.
int RunningFrame(const SpriteRecord& sprite, int request_frame) {
  const int64_t frame = int64_t{sprite.frame} + request_frame;
  const int64_t last = sprite.last_frame;
  // With fewer than two frames nothing is left to wrap through: frame 0;
  // no layer offsets a frame backwards, and one below the strip is its first.
  if (last <= 0 || frame < 0) return 0;
  if (frame <= last) return static_cast<int>(frame);
  // The same as taking `last` off while the frame is past it. The sum of
  // two 32-bit values less one fits 32 bits unsigned: the remainder in 32
  // bits is the same, without the 64-bit division's library call that the
  // player's 32-bit build makes for every animated draw.
  return static_cast<int>(static_cast<uint32_t>(frame - 1) % static_cast<uint32_t>(last) + 1);
}

int ChosenFrame(const SpriteRecord& sprite, int request_frame) {
  return std::clamp(request_frame, 0, std::max(sprite.last_frame, 0));
}

PixelRect FrameRectangle(const SpriteRecord& sprite, int frame) {
  // A frame wider than the texture still has a place: one frame per row.
  const int per_row = sprite.frames_per_row > 0 ? sprite.frames_per_row : 1;
  const int column = frame % per_row, row = frame / per_row;
  // A strip of real sizes: every place fits 32 bits with room to spare
  // (the 64-bit work below costs the 32-bit build most of a draw's time).
  constexpr uint32_t kSmall = 32767;
  if (static_cast<uint32_t>(column) <= kSmall && static_cast<uint32_t>(row) <= kSmall &&
      static_cast<uint32_t>(sprite.frame_w) <= kSmall && static_cast<uint32_t>(sprite.frame_h) <= kSmall) {
    const int left = column * sprite.frame_w, top = row * sprite.frame_h;
    return PixelRect{left, top, left + sprite.frame_w, top + sprite.frame_h};
  }
  // In 64 bits: a row far down a strip of a template's frame count and
  // height lies past 2^31 (and past any texture: such a frame is cut to
  // the largest place there is).
  const int64_t left = int64_t{column} * sprite.frame_w, top = int64_t{row} * sprite.frame_h;
  return PixelRect{Saturated(left), Saturated(top), Saturated(left + sprite.frame_w), Saturated(top + sprite.frame_h)};
}

void AdvanceAnimation(SpriteRecord& sprite, float frame_seconds) {
  sprite.anim_ticks += frame_seconds * 60.0f;
  if (sprite.anim_ticks > 60.0f / sprite.anim_speed) {
    const int64_t frame = int64_t{sprite.frame} + sprite.anim_dir;  // the last frame may be 2^31 - 1
    sprite.frame = frame > sprite.last_frame ? 0 : frame < 0 ? sprite.last_frame : static_cast<int32_t>(frame);
    sprite.anim_ticks = 0.0f;
  }
}

namespace {

// What one sprite's run of draws has told the device so far.
struct SpriteRun {
  bool advanced = false;  // the animation has taken its step this pass
  bool blended = false;   // the blend factors below have been given
  int src_blend = 0;
  int dst_blend = 0;
};

void Draw(SpriteRecord& sprite, const SpriteDrawRequest& request, const PixelRect* source, SpriteRun& run,
          const SpritePassOutput& output) {
  if (!run.blended || request.src_blend != run.src_blend || request.dst_blend != run.dst_blend) {
    output.blend(output.context, sprite, request.src_blend, request.dst_blend);
    run = SpriteRun{run.advanced, true, request.src_blend, request.dst_blend};
  }
  output.draw(output.context, sprite, request, source);
}

void DrawRequest(SpriteRecord& sprite, SpriteDrawRequest& request, SpriteRun& run, float frame_seconds,
                 const SpritePassOutput& output) {
  if (!sprite.animated) {
    Draw(sprite, request, nullptr, run, output);
    return;
  }
  const bool running = sprite.anim_speed != 0.0f;
  const int frame = running ? RunningFrame(sprite, request.frame) : ChosenFrame(sprite, request.frame);
  sprite.src_rect = FrameRectangle(sprite, frame);
  // A frame of no width or height shows nothing.
  if (sprite.frame_w > 0 && sprite.frame_h > 0) Draw(sprite, request, &sprite.src_rect, run, output);
  if (running && !run.advanced) {
    AdvanceAnimation(sprite, frame_seconds);
    run.advanced = true;
  }
}

}  // namespace

void RunSpritePass(ObjectList<SpriteRecord>& sprites, std::vector<SpriteDrawRequest>& queue, float frame_seconds,
                   const SpritePassOutput& output) {
  if (queue.empty()) return;
  // Number the sprites in list order, find each request's sprite (a
  // request for a handle that is no sprite of the list is dropped), count
  // their requests, and lay the requests out sprite by sprite, each
  // sprite's in queue order.
  int count = 0;
  for (SpriteRecord& sprite : sprites.records) sprite.pass_index = count++;
  std::vector<int> place(queue.size());
  std::vector<int> first(static_cast<size_t>(count) + 1, 0);
  for (size_t r = 0; r < queue.size(); ++r) {
    const SpriteRecord* sprite = sprites.Find(queue[r].sprite);
    place[r] = sprite ? sprite->pass_index : -1;
    if (sprite) ++first[place[r] + 1];
  }
  for (int i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<int> order(static_cast<size_t>(first[count]));
  std::vector<int> next(first.begin(), first.end() - 1);
  for (size_t r = 0; r < queue.size(); ++r)
    if (place[r] >= 0) order[next[place[r]]++] = static_cast<int>(r);

  for (SpriteRecord& sprite : sprites.records) {
    const int from = first[sprite.pass_index], to = first[sprite.pass_index + 1];
    if (from == to) continue;
    output.begin(output.context, sprite);
    SpriteRun run;
    for (int i = from; i < to; ++i) DrawRequest(sprite, queue[order[i]], run, frame_seconds, output);
    output.end(output.context, sprite);
  }
  queue.clear();
}
