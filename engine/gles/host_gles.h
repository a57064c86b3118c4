// The host layer of the second engine's programs (the Linux player and the
// web page), in two modes: live (the real clock, the window's input, the
// sound output through OpenAL) and scripted (the capture tool's script: a
// virtual clock, scripted input and answers, chosen frames written as PNG
// files, the music recorded as music.wav and a report of how the run
// ended), so that the same show is checked frame by frame against the
// Windows player's capture.
//
// Everything runs on the main thread: the music is fed once a frame (the
// sound output holds a third of a second, enough for a slow frame), in a
// browser as natively.
#pragma once

#include <string>

#include "tools/capture/capture_script.h"

struct GlHostOptions {
  // Answers to "Fullscreen?" given beforehand: -1 ask, 0 no, 1 yes.
  int full_screen_answer = -1;
  bool scripted = false;
  CaptureScript script;
  std::string out_dir;  // scripted: where the frames, music.wav and report.txt go
};

void ConfigureGlHost(const GlHostOptions& options);
