// Contact sheets: pictures scaled down and laid out in rows, each with a
// label under it (the preview's frame times), written as one PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SheetPicture {
  std::filesystem::path png;
  std::string label;
};

struct SheetLayout {
  int columns = 4;
  int thumb_width = 200;  // each picture is scaled to this width, keeping its shape
};

// Writes the sheet to `out`; "" on success, otherwise what went wrong
// (naming the file). Pictures of different sizes are each scaled to the
// thumb width.
std::string WriteContactSheet(const std::vector<SheetPicture>& pictures, SheetLayout layout,
                              const std::filesystem::path& out);

// "12.25 s": the time of frame `frame` (from 1) of a run at `fps`, frame N
// being made at (N - 1) / fps seconds.
std::string FrameTime(int frame, int fps);
