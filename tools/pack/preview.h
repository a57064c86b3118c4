// `marquee-pack preview`: the intro built and run by the capture tool under
// Wine on a virtual screen of its own, and what it showed and played
// written for an author who has no display: a contact sheet of frames
// across the show with their times (sheet.png), the ending frame by frame
// after an ESC (ending.png) and the music of the whole run (music.wav).
#pragma once

#include <filesystem>
#include <string>

#include "tools/pack/result.h"

struct PreviewOptions {
  std::filesystem::path out_dir = "preview";
  // Seconds of show before the ESC, from the end of the 1.5 s pre-roll;
  // 0: until every timed element has started, and 4 s more (at least 8).
  double seconds = 0;
  int frames = 12;                     // on the sheet
  std::filesystem::path capture_tool;  // default: build/win32/marquee-capture.exe beside this tool's build
  std::string display;                 // an X display to use; default: an Xvfb of its own
  std::filesystem::path sheet_copy;    // also write the sheet here (the README's picture)
  bool keep_frames = false;            // keep the captured frames (frame-NNNNN.png)
};

// `file`: a manifest, an executable or a raw block (as `check` takes it).
// The value says what was written.
Result<std::string> PreviewCommand(const std::filesystem::path& file, const PreviewOptions& options);
