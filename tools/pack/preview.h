// `marquee-pack preview`: the intro built and run by the capture tool under
// Wine on a virtual screen of its own, and what it showed and played
// written for an author who has no display: a contact sheet of frames
// across the show with their times (sheet.png), each frame also at full
// size, the ending frame by frame after an ESC (ending.png), the music of
// the whole run (music.wav) and, when asked, a video of the seconds shown
// with their music (video.mp4, by Debian's ffmpeg). The run starts at the
// moment of its first frame (the capture tool's `from`).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/result.h"

struct PreviewOptions {
  std::filesystem::path out_dir = "preview";
  // The moment the preview starts at, seconds from the program's start;
  // 0: the end of the 1.5 s pre-roll.
  double from = 0;
  // Seconds of show before the ESC, from `from`; 0: until every timed
  // element has started and 4 s more (at least 8), or 8 after a `from`.
  double seconds = 0;
  int frames = 12;                     // on the sheet, spread over the seconds
  std::vector<double> at;              // or these moments (seconds from the program's start)
  double every = 0;                    // or one every this many seconds from `from`
  int thumb_width = 0;                 // 0: half the screen's width, at least 200
  bool video = false;                  // also write video.mp4 of the seconds, with the music
  std::vector<std::string> only;       // layers shown alone (layer_switches.h)
  std::vector<std::string> without;    // layers left out
  std::filesystem::path capture_tool;  // default: build/win32/marquee-capture.exe beside this tool's build
  std::string display;                 // an X display to use; default: an Xvfb of its own
  std::filesystem::path sheet_copy;    // also write the sheet here (the README's picture)
  bool keep_frames = false;            // keep the captured frames (frame-NNNNN.png)
};

// `file`: a manifest, an executable or a raw block (as `check` takes it).
// The value says what was written.
Result<std::string> PreviewCommand(const std::filesystem::path& file, const PreviewOptions& options);
