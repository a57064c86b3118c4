/*
 * Loads the pictures, works out a grid from their number and shapes, and draws each one scaled
 * with its label below. All pictures are decoded before the sheet is allocated, because the row
 * height depends on the tallest thumbnail. Pixels are 3-byte RGB throughout, both in the pictures
 * and on the sheet. The file is written once, after drawing and encoding have succeeded.
 */
#include "tools/pack/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stb/stb_easy_font.h>

#include "engine/picture_decoding.h"
#include "tools/pack/file_io.h"
#include "tools/pack/result.h"
#include "tools/png_encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGap = 8;          // between pictures and around the sheet
constexpr int kLabelScale = 2;   // stb_easy_font's pixels to the sheet's
// Seven font pixels at scale 2 plus 6 to spare make 20; the label starts 4 below the picture,
// which leaves 2 under those seven rows.
constexpr int kLabelHeight = 7 * kLabelScale + 6;
constexpr uint8_t kBackground = 32;

// Pixel (x, y) starts at (y * width + x) * 3, with no padding between rows; the drawing code and
// the PNG stride rely on this.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel, rows top first
};

constexpr int kLargestFrame = 8192;  // a side of a captured frame

Rgb LoadPng(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path, kContainerRoom, "a captured frame");
  Rgb picture;
  if (!PictureHeaderSize(bytes.data(), bytes.size(), &picture.width, &picture.height))
    throw PackError(path.string() + ": not a picture the player reads");
  // The size comes from the header, so an oversized frame is refused before memory is spent on
  // decoding it. A side of exactly 8192 passes.
  if (picture.width > kLargestFrame || picture.height > kLargestFrame)
    throw PackError(path.string() + ": a frame of " + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height) + ", larger than the " + std::to_string(kLargestFrame) + " x " +
                    std::to_string(kLargestFrame) + " a sheet takes");
  DecodedPicture decoded;
  if (!DecodePicture(bytes.data(), bytes.size(), &decoded))
    throw PackError(path.string() + ": not a picture the player reads");
  picture.pixels.reserve(decoded.argb.size() * 3);
  for (uint32_t argb : decoded.argb)
    for (int shift : {16, 8, 0}) picture.pixels.push_back(static_cast<uint8_t>(argb >> shift));
  return picture;
}

// Each target pixel is the mean of the source pixels it covers.
void DrawScaled(const Rgb& source, Rgb& sheet, int left, int top, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const int y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      // Ten source columns scaled to four give the ranges 0-2, 2-5, 5-7 and 7-10, each without its
      // end, so none is skipped or used twice. When enlarging, a range could be empty; max keeps
      // one pixel in it, and so keeps the divisor below from being 0.
      const int x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
      int sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += source.pixels[(static_cast<size_t>(sy) * source.width + sx) * 3 + c];
      const int count = (y1 - y0) * (x1 - x0);
      uint8_t* to = &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left + x) * 3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
}

// The label in white, centred under a picture: stb_easy_font's quads are
// axis-aligned rectangles.
void DrawLabel(const std::string& label, Rgb& sheet, int centre_x, int top) {
  // stb_easy_font takes a mutable, NUL-ended char pointer, hence the copy.
  std::vector<char> text(label.begin(), label.end());
  text.push_back(0);
  // This layout is fixed by stb_easy_font, which writes 16 bytes a vertex: three floats, then four
  // colour bytes.
  struct Vertex {
    float x, y, z;
    uint8_t colour[4];
  };
  // Room for 64 quads a character, four vertices each; the library stops drawing when the buffer
  // is full.
  std::vector<Vertex> quads(4 * 64 * (label.size() + 1));
  const int count = stb_easy_font_print(0, 0, text.data(), nullptr, quads.data(), static_cast<int>(quads.size() * sizeof(Vertex)));
  const int left = centre_x - stb_easy_font_width(text.data()) * kLabelScale / 2;
  for (int q = 0; q < count; ++q) {
    // Vertices 0 and 2 are opposite corners, top left and bottom right, which is enough to fill
    // the rectangle.
    const Vertex& a = quads[4 * q];
    const Vertex& c = quads[4 * q + 2];
    for (int y = static_cast<int>(a.y * kLabelScale); y < static_cast<int>(c.y * kLabelScale); ++y)
      for (int x = static_cast<int>(a.x * kLabelScale); x < static_cast<int>(c.x * kLabelScale); ++x) {
        const int px = left + x, py = top + y;
        // A label wider than its picture can run past the sheet's edge, so pixels outside are
        // skipped.
        if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) continue;
        uint8_t* to = &sheet.pixels[(static_cast<size_t>(py) * sheet.width + px) * 3];
        to[0] = to[1] = to[2] = 255;
      }
  }
}

}  // namespace

std::string FrameTime(int frame, int fps) {
  char text[32];
  // Frame 1 is at 0.00 s; at 60 fps, frame 736 gives 735 / 60 = 12.25 s.
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frame - 1) / fps);
  return text;
}

std::string WriteContactSheet(const std::vector<SheetPicture>& pictures, SheetLayout layout, const fs::path& out) {
  try {
    if (pictures.empty()) return out.string() + ": no pictures for the sheet";
    std::vector<Rgb> loaded;
    int thumb_height = 0;
    for (const SheetPicture& picture : pictures) {
      loaded.push_back(LoadPng(picture.png));
      const Rgb& p = loaded.back();
      // Adding half the width rounds to the nearest: 1920 x 1080 at width 200 is 112.5 and becomes
      // 113.
      thumb_height = std::max(thumb_height, (p.height * layout.thumb_width + p.width / 2) / p.width);
    }
    // Fewer pictures than columns narrow the sheet instead of leaving empty cells. The row count
    // rounds up: five pictures in four columns take two rows.
    const int columns = std::min<int>(layout.columns, static_cast<int>(pictures.size()));
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    const int cell_w = layout.thumb_width + kGap, cell_h = thumb_height + kLabelHeight + kGap;
    Rgb sheet;
    // Each cell carries the gap on its right and bottom, and the extra kGap is the left or top
    // margin: four columns of 200 make 8 + 4 * 208 = 840.
    sheet.width = kGap + columns * cell_w;
    sheet.height = kGap + rows * cell_h;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, kBackground);
    for (size_t i = 0; i < loaded.size(); ++i) {
      const int left = kGap + static_cast<int>(i % columns) * cell_w, top = kGap + static_cast<int>(i / columns) * cell_h;
      const int height = (loaded[i].height * layout.thumb_width + loaded[i].width / 2) / loaded[i].width;
      // A very flat picture can round to height 0, such as 8192 x 10 at width 200; it is still
      // drawn one pixel high.
      DrawScaled(loaded[i], sheet, left, top, layout.thumb_width, std::max(1, height));
      // Placed below the tallest thumbnail, not below this picture, so the labels of a row line
      // up.
      DrawLabel(pictures[i].label, sheet, left + layout.thumb_width / 2, top + thumb_height + 4);
    }
    const std::vector<uint8_t> png =
        EncodePng(sheet.pixels.data(), sheet.width, sheet.height, 3, sheet.width * 3, kPngDefault);
    if (png.empty()) return out.string() + ": the sheet could not be encoded";
    WriteFileReplacing(out, png.data(), png.size());
    return "";
  } catch (const PackError& error) {
    return error.what();
  }
}
