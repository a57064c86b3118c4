#include "tools/pack/startup_run.h"

#include "app/startup.h"
#include "app/template_slots.h"
#include "engine/blank/blank_engine.h"
#include "engine/host.h"

namespace {

// The pre-roll lasts 1.5 s; the run stops a quarter of a second later.
constexpr uint32_t kStopMs = 1750;

struct ShowReached {};

void StopInTheShow() {
  if (HostTimeMs() >= kStopMs) throw ShowReached{};
}

}  // namespace

StartUpRun RunPlayerStartUp(const uint8_t* block) {
  StartUpRun run;
  TemplateBlock::Use(block);
  blank_engine.on_flip = StopInTheShow;
  try {
    StartUp();
  } catch (const ShowReached&) {
  } catch (const PlayerEnded& end) {
    run.ended = true;
    run.exit_code = end.exit_code;
  }
  blank_engine.on_flip = nullptr;
  run.frames = blank_engine.frames;
  return run;
}
