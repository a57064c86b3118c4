// host-threads.exe: the player's host layer (engine/host_player.cpp)
// stopping the two threads it runs for the program. A follower stopped
// while it waits in a move of a window the main thread made (which only
// the main thread can answer) still stops; a feeder stops; a follower that
// hangs is given up after the bound, no second one starts beside it, and
// the process still ends, with exit code 0. Prints one line a check.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "engine/host.h"

namespace {

HWND window = nullptr;
HANDLE moving = nullptr;  // set by the follower right before its third move
std::atomic<int> follows{0};
std::atomic<int> feeds{0};
std::atomic<bool> hang{false};

void Follow() {
  if (hang.load()) Sleep(INFINITE);
  const int n = ++follows;
  if (n == 3) SetEvent(moving);
  SetWindowPos(window, nullptr, n % 50, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Feed(void*) { ++feeds; }

// Lets the follower's first moves through until it is about to make the
// third, which then waits: the main thread takes no more messages.
void WaitForTheThirdMove() {
  while (MsgWaitForMultipleObjects(1, &moving, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Whether `count` stays where it is for a while.
bool StaysStill(const std::atomic<int>& count) {
  const int before = count.load();
  Sleep(100);
  return count.load() == before;
}

void Print(const char* check, bool result) {
  std::printf("%s %d\n", check, result ? 1 : 0);
  std::fflush(stdout);
}

}  // namespace

int main() {
  window = CreateWindowExA(0, "STATIC", "host threads", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  moving = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!window || !moving) return 2;

  Print("follower_started", HostStartOverlayFollower(Follow) != 0);
  WaitForTheThirdMove();
  Print("follower_stopped", HostStopOverlayFollower());
  Print("follower_still", StaysStill(follows));

  Print("feeder_started", HostStartMusicFeeder(Feed, nullptr));
  while (feeds.load() < 3) Sleep(5);
  Print("feeder_stopped", HostStopMusicFeeder());
  Print("feeder_still", StaysStill(feeds));

  hang.store(true);
  Print("hanging_follower_started", HostStartOverlayFollower(Follow) != 0);
  Sleep(50);
  Print("hanging_follower_stopped", HostStopOverlayFollower());
  Print("second_follower_started", HostStartOverlayFollower(Follow) != 0);
  HostEndProcess(0);
}
