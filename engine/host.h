// The host layer: the few services through which the program meets the
// world outside it. Clock, input, the message boxes, window events, the
// music's feeding, starting a file and ending the process all pass through
// here.
//
// The player (engine/host_player.cpp) implements them with the real
// system: timeGetTime, the interrupt-time counter, DirectInput, message
// boxes, the window's message queue, a thread. The capture tool
// (tools/capture/host_capture.cpp) implements them with a virtual clock that
// advances one fixed step per frame, scripted input, scripted answers, and
// an end that writes a report. The program logic does not know which one
// runs it. Platform-free: the window meant is always the engine's main
// window.
//
// Everything here is called from the main thread only, except HostTimeMs,
// HostInterruptTime and HostSleep, which any thread may call, and the sound
// stream's lock, unlock and cursor, which the music feeder calls.
#pragma once

#include <cstdint>

// ---- clock
uint32_t HostTimeMs();          // milliseconds, the timeGetTime clock
uint64_t HostInterruptTime();   // 100-nanosecond units, monotonic
void HostSleep(uint32_t ms);

// ---- input
// Called once by the display open, once the main window exists; opens
// whatever the host reads input from. Results follow the device-open codes
// (1 = success).
struct HostInputOpenResult {
  int keyboard;
  int mouse;
  int controller;
};
HostInputOpenResult HostOpenInput();

// The keyboard as 256 scan-code bytes (0x80 = down). False when there is no
// keyboard or the read fails.
bool HostReadKeyboard(uint8_t key_state[256]);

// The mouse buttons as four bytes (non-zero = down), polled once per frame.
// False when there is no mouse.
bool HostPollMouse(uint8_t buttons[4]);

// Polls the game controller once per frame (nothing reads it).
void HostPollController();

// Cursor position in desktop pixels, at the moment of the call.
void HostCursorPos(int* x, int* y);

// Whether the main window has the keyboard focus.
bool HostHasFocus();
// Whether the main window is the system's foreground window.
bool HostIsForeground();

// Shows or hides the mouse cursor (hidden over a full screen).
void HostShowCursor(bool show);

// ---- window events
enum class WindowEvent {
  None,
  CloseRequest,
  LeftButtonDown,
  Other,
};
// The next event of the program's window, without waiting; at most one.
WindowEvent HostPollEvent();

// Lets the window system move the main window with the mouse while the
// left button stays down (the press a title bar gets).
void HostDragWindow();

// ---- message boxes
// The modal Yes/No box; true for Yes.
bool HostAskYesNo(const char* caption, const char* text);
// A modal box with one OK button, for an error the author must see (the
// effect compiler's listing); returns when it is closed.
void HostShowError(const char* caption, const char* text);

// ---- frames
// Called by Flip each frame, before it reads the clock and presents. The
// capture tool saves chosen frames here and advances its clock.
void HostFrameDone();

// Whether the frame now being worked is drawn and presented. The player
// shows every frame; the capture tool's run up to a moment of the show
// works the frames before it without drawing or presenting them, as fast as
// the program's own code goes (what the frames change besides pixels, the
// animations' frames included, changes all the same).
bool HostShowsFrame();

// ---- the device, for tests
// True while the device is to be taken as lost: Present and Reset then fail
// as on a lost device. The player's device is lost only by the system; the
// capture tool's script can lose it at chosen frames.
bool HostHoldsDeviceLost();
// True when the device or library call named `what` is to fail without being
// made (the capture tool's fault injection). Asked by the engine's check
// point for every call it makes through it.
bool HostFailsCall(const char* what);

// ---- music
// Starts calling `feed` (context) about every 10 ms, off the main thread in
// the player, until HostStopMusicFeeder; the capture tool calls it from its
// virtual clock instead. False when it cannot start; at most one feeder
// runs.
bool HostStartMusicFeeder(void (*feed)(void* context), void* context);
// Stops the feeder and returns true once its last call has returned (or
// when none runs). The player waits for its thread 2 seconds at most: false
// when it has not ended by then, and it is left running (what it uses must
// then not be released), so that a thread that hangs never hangs the end.
bool HostStopMusicFeeder();

// The music's sound stream: one looping buffer of 16-bit stereo PCM at
// 44,100 Hz that keeps playing when the window loses the focus. The player
// makes it a DirectSound buffer on the engine's sound object; the capture
// tool keeps it in memory, moves its play cursor with the virtual clock and
// records what passes the cursor. At most one stream is open.
constexpr uint32_t kSoundStreamRate = 44100;
constexpr uint32_t kSoundStreamFrameBytes = 4;  // two 16-bit channels
// Opens the stream with `bytes` of silence (a whole number of frames);
// false when there is no sound output, the buffer fails or a stream is
// already open.
bool HostOpenSoundStream(uint32_t bytes);
// The stream's bytes from `offset` on, `bytes` of them in one piece, for
// writing until HostUnlockSoundStream; null when they cannot be had now
// (a later try may succeed).
uint8_t* HostLockSoundStream(uint32_t offset, uint32_t bytes);
void HostUnlockSoundStream(uint8_t* data, uint32_t bytes);
// Plays the stream in a loop from its first byte; false when it cannot.
bool HostPlaySoundStream();
void HostStopSoundStream();
// The play cursor: the offset of the byte playing now; false when it cannot
// be read.
bool HostSoundStreamCursor(uint32_t* cursor);
void HostCloseSoundStream();

// ---- the overlay's follower
// Starts calling `follow` about every millisecond until
// HostStopOverlayFollower: on a thread of its own in the player; the
// capture tool calls it once at the start and once after every frame
// instead, since its main window moves only between frames. Returns the
// follower thread's identifier (the capture tool's is always 1), 0 when it
// cannot start; at most one follower runs.
uint32_t HostStartOverlayFollower(void (*follow)());
// Stops the follower as HostStopMusicFeeder stops the feeder: true once its
// last call has returned (or when none runs), false when the player's
// thread has not ended within 2 seconds. While it waits, the main thread
// takes the window messages the follower sends it (a move of a window the
// main thread made waits for that thread).
bool HostStopOverlayFollower();

// ---- random numbers
// A uniform integer from 0 to n inclusive; 0 for n of 0 or less.
int HostRandom(int n);

// ---- files, starting a file and ending
// The size of the file at `path`; -1 when there is none or it is a folder.
int64_t HostFileSize(const char* path);
// Starts `command_line` as a program without waiting: normal window, no
// inherited handles, the caller's working folder. False when it fails.
bool HostStartProgram(const char* command_line);
// Lets the system open `path` with the default action for its type, with
// `folder` as working folder, or the caller's when `folder` is null. False
// when it fails.
bool HostOpenWithDefaultAction(const char* path, const char* folder);
// Ends the process with `exit_code`.
[[noreturn]] void HostEndProcess(int exit_code);
