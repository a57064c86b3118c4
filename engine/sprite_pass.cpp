#include "engine/sprite_pass.h"

int RunningFrame(const SpriteRecord& sprite, int request_frame) {
  int frame = sprite.frame + request_frame;
  const int last = sprite.last_frame;
  // With fewer than two frames nothing is left to wrap through: frame 0.
  if (last <= 0) return frame > last ? 0 : frame;
  // The same as taking `last` off while the frame is past it.
  if (frame > last) frame = (frame - 1) % last + 1;
  return frame;
}

PixelRect FrameRectangle(const SpriteRecord& sprite, int frame) {
  // A frame wider than the texture still has a place: one frame per row.
  const int per_row = sprite.frames_per_row > 0 ? sprite.frames_per_row : 1;
  PixelRect rect;
  rect.left = (frame % per_row) * sprite.frame_w;
  rect.top = (frame / per_row) * sprite.frame_h;
  rect.right = rect.left + sprite.frame_w;
  rect.bottom = rect.top + sprite.frame_h;
  return rect;
}

void AdvanceAnimation(SpriteRecord& sprite, float frame_seconds) {
  sprite.anim_ticks += frame_seconds * 60.0f;
  if (sprite.anim_ticks > 60.0f / sprite.anim_speed) {
    sprite.frame += sprite.anim_dir;
    if (sprite.frame > sprite.last_frame) sprite.frame = 0;
    if (sprite.frame < 0) sprite.frame = sprite.last_frame;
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
  const int frame = running ? RunningFrame(sprite, request.frame) : request.frame;
  sprite.src_rect = FrameRectangle(sprite, frame);
  // A frame of no width or height shows nothing.
  if (sprite.frame_w > 0 && sprite.frame_h > 0) Draw(sprite, request, &sprite.src_rect, run, output);
  if (running && !run.advanced) {
    AdvanceAnimation(sprite, frame_seconds);
    run.advanced = true;
  }
}

}  // namespace

void RunSpritePass(std::list<SpriteRecord>& sprites, std::vector<SpriteDrawRequest>& queue, float frame_seconds,
                   const SpritePassOutput& output) {
  if (queue.empty()) return;
  // Number the sprites in list order, count their requests, and lay the
  // requests out sprite by sprite, each sprite's in queue order.
  int count = 0;
  for (SpriteRecord& sprite : sprites) sprite.pass_index = count++;
  std::vector<int> first(static_cast<size_t>(count) + 1, 0);
  for (const SpriteDrawRequest& request : queue) ++first[reinterpret_cast<SpriteRecord*>(request.sprite)->pass_index + 1];
  for (int i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<int> order(queue.size());
  std::vector<int> next(first.begin(), first.end() - 1);
  for (size_t r = 0; r < queue.size(); ++r)
    order[next[reinterpret_cast<SpriteRecord*>(queue[r].sprite)->pass_index]++] = static_cast<int>(r);

  for (SpriteRecord& sprite : sprites) {
    const int from = first[sprite.pass_index], to = first[sprite.pass_index + 1];
    if (from == to) continue;
    output.begin(output.context, sprite);
    SpriteRun run;
    for (int i = from; i < to; ++i) DrawRequest(sprite, queue[order[i]], run, frame_seconds, output);
    output.end(output.context, sprite);
  }
  queue.clear();
}
