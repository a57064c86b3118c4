// The exit sequence, driven frame by frame the way the main loop drives it:
// the close check and the exit request at the loop head, animation 1's
// tracking, then the fade. A fake show stands in for animation 1, the sign
// and the pager.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/element_timers.h"
#include "app/exit_sequence.h"

namespace {

// What the layers are and do in one run.
struct FakeShow {
  // Animation 1's slot and picture.
  int reverse_on_exit = 0;
  int fade_layers_on_exit = 0;
  int has_sprite = 0;
  int opening = 0;
  int opening_frames = 30;    // the opening stands on its last frame from this main-loop frame on
  int play_back_frames = 40;  // frames from the start of the backwards play to the first frame
  // The sign: frames from the exit request until it has left; -1: no sign.
  int sign_leave_frames = -1;
  // The longest the layers say they can make the exit wait.
  ExitWait wait;

  // Run state.
  int frame = 0;
  int exit_frame = 0;     // frame of the exit request
  int reverse_frame = 0;  // frame in which the backwards play started
  int reverse_calls = 0;
  std::vector<int> pager_frames;
  std::vector<int> alpha;  // queued fade-sprite alpha per frame, -1: none
  std::vector<int> order;  // its draw order per frame
};

FakeShow fake;

int ReverseOnExit() { return fake.reverse_on_exit; }
int HasSprite() { return fake.has_sprite; }
int CanPlayBack() { return fake.has_sprite && fake.opening; }
void ReverseAnimation1() {
  ++fake.reverse_calls;
  fake.reverse_frame = fake.frame;
}
int SignOutMode() {
  if (fake.sign_leave_frames < 0) return -1;
  if (show.exit_requested && fake.frame >= fake.exit_frame + fake.sign_leave_frames) return -1;
  return 2;  // still there, or leaving
}
void ActivatePager() { fake.pager_frames.push_back(fake.frame); }
void QueueFadeSprite(int draw_order, int alpha) {
  fake.alpha[fake.frame] = alpha;
  fake.order[fake.frame] = draw_order;
}

ExitWait LayersExitWait() { return fake.wait; }

const ExitCalls kCalls{ReverseOnExit, HasSprite,     CanPlayBack,    ReverseAnimation1,
                       SignOutMode,   ActivatePager, QueueFadeSprite, LayersExitWait};

// Animation 1's tracking as the animation reports it: the opening ends on
// its last frame, a backwards play reaches the first frame.
OpeningEvents TrackFakeOpening() {
  OpeningEvents events;
  if (!CanPlayBack()) return events;
  const int state = show.exit_state;
  events.opening_finished = state == 0 && fake.frame >= fake.opening_frames;
  events.played_back =
      (state == 1 || state == 4) && fake.reverse_calls > 0 && fake.frame >= fake.reverse_frame + fake.play_back_frames;
  return events;
}

struct Script {
  std::set<int> escape_down;  // frames in which ESC is down
  int close_frame = 0;        // frame in which the close request is polled
  float speed_factor = 1.0f;
};

struct Outcome {
  Ending ending = Ending::None;
  int frame = 0;  // the frame in which the program ended
};

constexpr int kLastFrame = 3000;

// The main loop's frames from the first on, until an ending.
Outcome RunShow(int intro_mode, const Script& script) {
  main_loop = MainLoopState{};
  show = ShowFrame{};
  show.speed_factor = script.speed_factor;
  element_timers[kTimerSign] = ElementTimer{};
  fake.alpha.assign(kLastFrame + 1, -1);
  fake.order.assign(kLastFrame + 1, -1);
  BeginPreRollFade();
  BeginExitSequence(intro_mode, fake.fade_layers_on_exit);
  for (int frame = 1; frame <= kLastFrame; ++frame) {
    fake.frame = frame;
    show.now_ms = static_cast<uint32_t>(frame * 50 / 3);  // 60 frames a second
    Ending ending = EndOnCloseRequest();
    if (ending == Ending::None) {
      main_loop.last_event = frame == script.close_frame ? WindowEvent::CloseRequest : WindowEvent::None;
      if (ExitAsked(script.escape_down.count(frame) > 0, 0, -1, 0)) {
        fake.exit_frame = frame;
        ending = RequestExit(kCalls);
      }
    }
    if (ending == Ending::None) ending = ApplyOpeningEvents(TrackFakeOpening(), kCalls);
    if (ending == Ending::None) ending = UpdateExitFade(kCalls);
    if (ending == Ending::None) ending = ExitDeadline();
    if (ending != Ending::None) return {ending, frame};
  }
  return {};
}

FakeShow Animation1(int reverse_on_exit, int fade_layers_on_exit, int has_sprite, int opening) {
  FakeShow s;
  s.reverse_on_exit = reverse_on_exit;
  s.fade_layers_on_exit = fade_layers_on_exit;
  s.has_sprite = has_sprite;
  s.opening = opening;
  return s;
}

const FakeShow kNoAnimation = Animation1(0, 0, 0, 0);
const FakeShow kOpening = Animation1(0, 0, 1, 1);
const FakeShow kReversePlay = Animation1(1, 0, 1, 1);
const FakeShow kReverseAfterLayerFade = Animation1(1, 1, 1, 1);

FakeShow WithSign(FakeShow s, int leave_frames) {
  s.sign_leave_frames = leave_frames;
  return s;
}

FakeShow Waiting(FakeShow s, int play_back_frames, ExitWait wait) {
  s.play_back_frames = play_back_frames;
  s.wait = wait;
  return s;
}

std::set<int> Frames(std::initializer_list<int> frames) { return frames; }
std::set<int> Held(int from, int to) {
  std::set<int> frames;
  for (int f = from; f <= to; ++f) frames.insert(f);
  return frames;
}

TEST(ExitSequence, EveryPathReachesItsEndingInItsFrame) {
  struct Case {
    const char* name;
    int intro_mode;
    FakeShow fake;
    Script script;
    Ending ending;
    int end_frame;
    int reverse_calls;
    int first_pager_frame;  // 0: never activated
  };
  const Case cases[] = {
      // No backwards play.
      {"intro 1: ESC ends at once", 1, kNoAnimation, {Frames({10})}, Ending::RunAfterExitAndEnd, 10, 0, 1},
      {"intro 0: fade-in over at 255, ESC fades out in 51 frames", 0, kNoAnimation, {Frames({300})},
       Ending::RunAfterExitAndEnd, 350, 0, 255},
      {"intro 0: ESC during the fade-in fades out from 0", 0, kNoAnimation, {Frames({100})},
       Ending::RunAfterExitAndEnd, 150, 0, 0},
      {"intro 0: held ESC and a second ESC change nothing", 0, kNoAnimation, {Held(300, 330)},
       Ending::RunAfterExitAndEnd, 350, 0, 255},
      {"intro 0: a second ESC later changes nothing", 0, kNoAnimation, {Frames({300, 320})},
       Ending::RunAfterExitAndEnd, 350, 0, 255},
      {"intro 0: the fade waits for the sign to leave", 0, WithSign(kNoAnimation, 20), {Frames({300})},
       Ending::RunAfterExitAndEnd, 370, 0, 255},
      {"intro 0 at 120 fps: the fades take twice the frames", 0, kNoAnimation, {Frames({600}), 0, 0.5f},
       Ending::RunAfterExitAndEnd, 701, 0, 510},
      {"intro 2 counts as intro 0", 2, kNoAnimation, {Frames({300})}, Ending::RunAfterExitAndEnd, 350, 0, 255},
      {"intro 1 with an opening animation: the pager waits for its last frame", 1, kOpening, {Frames({100})},
       Ending::RunAfterExitAndEnd, 100, 0, 30},
      // Animation 1 plays back before the fade-out.
      {"intro 0, reverse play: back at frame 0 after 40 frames, then the fade", 0, kReversePlay, {Frames({300})},
       Ending::RunAfterExitAndEnd, 390, 1, 30},
      {"intro 1, reverse play", 1, kReversePlay, {Frames({100})}, Ending::RunAfterExitAndEnd, 190, 1, 30},
      {"reverse play, the sign leaves during it", 0, WithSign(kReversePlay, 20), {Frames({300})},
       Ending::RunAfterExitAndEnd, 390, 1, 30},
      {"reverse play, the sign leaves after it", 0, WithSign(kReversePlay, 60), {Frames({300})},
       Ending::RunAfterExitAndEnd, 410, 1, 30},
      // The layers fade out, then animation 1 plays back.
      {"intro 0, layer fade then reverse play", 0, kReverseAfterLayerFade, {Frames({300})},
       Ending::RunAfterExitAndEnd, 390, 1, 30},
      {"intro 1, layer fade then reverse play", 1, kReverseAfterLayerFade, {Frames({100})},
       Ending::RunAfterExitAndEnd, 190, 1, 30},
      // Animation 1 that cannot play back: its play counts as over at once.
      {"reverse play without a picture: fades at once", 0, Animation1(1, 0, 0, 1), {Frames({300})},
       Ending::RunAfterExitAndEnd, 350, 1, 255},
      {"reverse play of an ordinary animation: fades at once", 1, Animation1(1, 0, 1, 0), {Frames({100})},
       Ending::RunAfterExitAndEnd, 150, 1, 0},
      {"layer fade, then no picture to play back: ends with the fade", 0, Animation1(1, 1, 0, 0), {Frames({300})},
       Ending::RunAfterExitAndEnd, 350, 1, 255},
      {"a layer-fade switch other than 1 counts as 0", 0, Animation1(1, -65536, 1, 1), {Frames({300})},
       Ending::RunAfterExitAndEnd, 390, 1, 30},
      // An exit that would wait for ever ends 10 seconds after the longest
      // wait its settings imply: here the fade's 850 ms.
      {"a sign that never leaves", 0, WithSign(kNoAnimation, 100000), {Frames({300})}, Ending::RunAfterExitAndEnd,
       952, 0, 255},
      // A play-back of 40 seconds that the layers announce is not cut.
      {"a long play-back", 0, Waiting(kReversePlay, 2400, {0.0, 2400.0}), {Frames({300})},
       Ending::RunAfterExitAndEnd, 2750, 1, 30},
      {"a long play-back of slow frames", 0, Waiting(kReversePlay, 2400, {39000.0, 100.0}), {Frames({300})},
       Ending::RunAfterExitAndEnd, 2750, 1, 30},
      // One that never gets back is cut after its frames at the mean frame
      // time, its time, the fade and the 10 seconds.
      {"a play-back that never ends", 0, Waiting(kReversePlay, 100000, {6000.0, 120.0}), {Frames({300})},
       Ending::RunAfterExitAndEnd, 1431, 1, 30},
      // Closing the window.
      {"close during the fade-in", 0, kNoAnimation, {{}, 50}, Ending::EndProgram, 51, 0, 0},
      {"close with ESC in the same frame", 1, kNoAnimation, {Frames({50}), 50}, Ending::RunAfterExitAndEnd, 50, 0,
       1},
      {"close during the fade-out", 0, kNoAnimation, {Frames({300}), 310}, Ending::EndProgram, 311, 0, 255},
      {"close while waiting for the sign", 0, WithSign(kNoAnimation, 1000), {Frames({300}), 900}, Ending::EndProgram,
       901, 0, 255},
      {"close during the reverse play after the layer fade", 0, kReverseAfterLayerFade, {Frames({300}), 360},
       Ending::EndProgram, 361, 1, 30},
      {"no ESC, no close: the show runs on", 0, kNoAnimation, {}, Ending::None, 0, 0, 255},
  };
  for (const Case& c : cases) {
    fake = c.fake;
    const Outcome outcome = RunShow(c.intro_mode, c.script);
    EXPECT_EQ(outcome.ending, c.ending) << c.name;
    EXPECT_EQ(outcome.frame, c.end_frame) << c.name;
    EXPECT_EQ(fake.reverse_calls, c.reverse_calls) << c.name;
    EXPECT_EQ(fake.pager_frames.empty() ? 0 : fake.pager_frames.front(), c.first_pager_frame) << c.name;
  }
}

TEST(ExitSequence, FadeFromBlackLowersTheOverlayOneStepPerFrame) {
  fake = kNoAnimation;
  RunShow(0, {Frames({400})});
  EXPECT_EQ(fake.alpha[1], 255);
  EXPECT_EQ(fake.alpha[100], 156);
  EXPECT_EQ(fake.alpha[255], 1);
  EXPECT_EQ(fake.alpha[256], -1) << "idle after the fade-in";
  EXPECT_EQ(fake.alpha[399], -1);
  for (int frame : {1, 255}) EXPECT_EQ(fake.order[frame], 1) << "above every sprite";
  EXPECT_EQ(fake.pager_frames, std::vector<int>{255});
}

TEST(ExitSequence, StartWithoutFadeShowsTheBlackOverlayInTheFirstFrameOnly) {
  fake = kNoAnimation;
  RunShow(1, {});
  EXPECT_EQ(fake.alpha[1], 255);
  EXPECT_EQ(fake.alpha[2], -1);
  EXPECT_EQ(main_loop.fade_skipped, 1);
  EXPECT_EQ(main_loop.fade_mode, -1);
}

TEST(ExitSequence, ExitDuringTheFadeInJumpsToTransparentAndFadesOut) {
  fake = kNoAnimation;
  const Outcome outcome = RunShow(0, {Frames({100})});
  EXPECT_EQ(fake.alpha[99], 157);
  const std::vector<int> fade_out(fake.alpha.begin() + 100, fake.alpha.begin() + outcome.frame + 1);
  ASSERT_EQ(fade_out.size(), 51u);
  for (size_t k = 0; k < fade_out.size(); ++k) EXPECT_EQ(fade_out[k], static_cast<int>(5 * k)) << k;
}

TEST(ExitSequence, LayerFadeKeepsTheOverlayUnderTheSpritesAndHoldsItAtFull) {
  fake = kReverseAfterLayerFade;
  fake.play_back_frames = 10;
  const Outcome outcome = RunShow(0, {Frames({300})});
  EXPECT_EQ(outcome.frame, 360);
  EXPECT_EQ(fake.order[300], 0);
  EXPECT_EQ(fake.alpha[350], 250);
  for (int frame = 351; frame < 360; ++frame) EXPECT_EQ(fake.alpha[frame], 255) << frame;
  EXPECT_EQ(show.exit_state, 4);
}

TEST(ExitSequence, ExitRequestLetsTheSignLeave) {
  fake = WithSign(kNoAnimation, 20);
  RunShow(0, {Frames({300}), 301});
  EXPECT_EQ(element_timers[kTimerSign].fade_alpha, 255.0f);
  EXPECT_EQ(show.exit_requested, 1);
  EXPECT_EQ(fake.alpha[300], 0);
  EXPECT_EQ(fake.alpha[301], 0) << "the sign has not left yet";
}

TEST(ExitAsked, EscapeOrTheTrainersLastEntryOnceOnly) {
  struct Case {
    bool escape;
    int exit_on_last, selected_entry, entry_count;
    int exit_requested;
    bool asked;
  };
  const Case cases[] = {
      {true, 0, -1, 0, 0, true},   {true, 0, -1, 0, 1, false},  {false, 1, 3, 4, 0, true},
      {false, 1, 3, 4, 1, false},  {false, 0, 3, 4, 0, false},  {false, 1, 2, 4, 0, false},
      {false, 1, -1, 4, 0, false}, {false, 1, -1, 0, 0, false},  // no entries: nothing is the last one
      {false, 0, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    main_loop = MainLoopState{};
  show = ShowFrame{};
    show.exit_requested = c.exit_requested;
    EXPECT_EQ(ExitAsked(c.escape, c.exit_on_last, c.selected_entry, c.entry_count), c.asked)
        << c.escape << " " << c.exit_on_last << " " << c.selected_entry << "/" << c.entry_count << " requested "
        << c.exit_requested;
  }
}

TEST(AfterExitFade, LayersLoseTheFadeOnlyWhileTheyFadeWithTheScreen) {
  struct Case {
    int fade_layers_on_exit, exit_state;
    float exit_fade, alpha, left;
  };
  const Case cases[] = {
      {1, 3, 100, 255, 155}, {1, 4, 255, 200, 0}, {1, 1, 100, 255, 255}, {0, 3, 100, 255, 255}, {1, 0, 254, 90, 90},
  };
  for (const Case& c : cases) {
    main_loop = MainLoopState{};
  show = ShowFrame{};
    show.fade_layers_on_exit = c.fade_layers_on_exit;
    show.exit_state = c.exit_state;
    show.exit_fade = c.exit_fade;
    EXPECT_EQ(AfterExitFade(c.alpha), c.left) << c.fade_layers_on_exit << " " << c.exit_state;
  }
}

}  // namespace
