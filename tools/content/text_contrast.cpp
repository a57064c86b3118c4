// marquee-text-contrast: how readable each text of an intro is, measured in
// captured frames (tools/content/text_contrast.sh captures them). For each
// text layer a run without it is compared with the whole show: the pixels
// that differ are the text's; its contrast is that of the text's pixels in
// the whole frame against the same pixels of the frame without it (what
// lies behind the text), as the ratio (L1 + 0.05) / (L2 + 0.05) of their
// mean relative luminances. A run without the 3D object shows where the
// object stands: it must not lie behind or beside any text.
//
//   marquee-text-contrast --least 3 --frames 241,331 WHOLE_DIR [--object DIR] NAME=DIR...
//
// Prints a line per frame and text; exits with 1 when a text's contrast is
// below --least or the object touches a text, 2 on a usage error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/version.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// A text's pixels differ from the frame without it by more than this (sum
// of the three channels).
constexpr int kDifference = 48;
// Pixels of the object this near a text's count as touching it.
constexpr int kClearance = 8;
// Fewer text pixels than this: the text is not on the screen in that frame.
constexpr int kFewestPixels = 300;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::string& path) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<size_t>(width) * height * 3);
    stbi_image_free(data);
    return true;
  }
};

double Linear(unsigned char value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const unsigned char* p) { return 0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]); }

std::vector<bool> Differing(const Picture& a, const Picture& b) {
  std::vector<bool> mask(static_cast<size_t>(a.width) * a.height, false);
  if (a.width != b.width || a.height != b.height) return mask;
  for (size_t i = 0; i < mask.size(); ++i) {
    const int d = std::abs(a.rgb[3 * i] - b.rgb[3 * i]) + std::abs(a.rgb[3 * i + 1] - b.rgb[3 * i + 1]) +
                  std::abs(a.rgb[3 * i + 2] - b.rgb[3 * i + 2]);
    mask[i] = d > kDifference;
  }
  return mask;
}

// The mask grown by `by` pixels every way (a square around each pixel):
// along the rows, then along the columns, each by the distance to the
// nearest set pixel on either side.
std::vector<bool> Grown(const std::vector<bool>& mask, int width, int height, int by) {
  const auto grow_line = [by](std::vector<bool>& cells, size_t first, size_t step, int count) {
    std::vector<int> near(static_cast<size_t>(count), 1 << 30);
    for (int k = 0, last = -(1 << 29); k < count; ++k) {
      if (cells[first + step * k]) last = k;
      near[k] = k - last;
    }
    for (int k = count - 1, last = 1 << 29; k >= 0; --k) {
      if (cells[first + step * k]) last = k;
      near[k] = std::min(near[k], last - k);
    }
    for (int k = 0; k < count; ++k) cells[first + step * k] = near[k] <= by;
  };
  std::vector<bool> out = mask;
  for (int y = 0; y < height; ++y) grow_line(out, static_cast<size_t>(y) * width, 1, width);
  for (int x = 0; x < width; ++x) grow_line(out, static_cast<size_t>(x), static_cast<size_t>(width), height);
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: marquee-text-contrast --least RATIO --frames N,N WHOLE_DIR [--object DIR] NAME=DIR...\n");
  return 2;
}

std::string FramePath(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
  return dir + name;
}

}  // namespace

int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv, "marquee-text-contrast")) return 0;
  double least = 3.0;
  std::vector<int> frames;
  std::string whole, object;
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--least" && i + 1 < argc) {
      least = std::atof(argv[++i]);
    } else if (arg == "--frames" && i + 1 < argc) {
      for (const char* p = argv[++i]; *p;) {
        frames.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p) ++p;
      }
    } else if (arg == "--object" && i + 1 < argc) {
      object = argv[++i];
    } else if (arg.find('=') != std::string::npos) {
      texts.push_back({arg.substr(0, arg.find('=')), arg.substr(arg.find('=') + 1)});
    } else if (whole.empty()) {
      whole = arg;
    } else {
      return Usage();
    }
  }
  if (whole.empty() || frames.empty() || texts.empty()) return Usage();

  bool readable = true;
  double lowest = 1e9;
  for (int frame : frames) {
    Picture all, no_object;
    if (!all.Load(FramePath(whole, frame))) {
      std::fprintf(stderr, "marquee-text-contrast: cannot read %s\n", FramePath(whole, frame).c_str());
      return 2;
    }
    const double seconds = (frame - 1) / 60.0;
    std::vector<bool> near_text(all.rgb.size() / 3, false);
    for (const auto& [name, dir] : texts) {
      Picture without;
      if (!without.Load(FramePath(dir, frame))) {
        std::fprintf(stderr, "marquee-text-contrast: cannot read %s\n", FramePath(dir, frame).c_str());
        return 2;
      }
      const std::vector<bool> mask = Differing(all, without);
      double text = 0, behind = 0;
      int pixels = 0;
      for (size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        text += Luminance(&all.rgb[3 * i]);
        behind += Luminance(&without.rgb[3 * i]);
        ++pixels;
      }
      if (pixels < kFewestPixels) {
        std::printf("%6.2f s  %-10s not on the screen\n", seconds, name.c_str());
        continue;
      }
      text /= pixels;
      behind /= pixels;
      const double ratio = (std::max(text, behind) + 0.05) / (std::min(text, behind) + 0.05);
      lowest = std::min(lowest, ratio);
      const bool ok = ratio >= least;
      readable = readable && ok;
      std::printf("%6.2f s  %-10s contrast %5.2f : 1 (text %.3f, behind it %.3f, %d pixels)%s\n", seconds, name.c_str(),
                  ratio, text, behind, pixels, ok ? "" : "  TOO LOW");
      const std::vector<bool> grown = Grown(mask, all.width, all.height, kClearance);
      for (size_t i = 0; i < grown.size(); ++i) near_text[i] = near_text[i] || grown[i];
    }
    if (object.empty()) continue;
    if (!no_object.Load(FramePath(object, frame))) {
      std::fprintf(stderr, "marquee-text-contrast: cannot read %s\n", FramePath(object, frame).c_str());
      return 2;
    }
    const std::vector<bool> body = Differing(all, no_object);
    int touching = 0, pixels = 0;
    for (size_t i = 0; i < body.size(); ++i) {
      pixels += body[i];
      touching += body[i] && near_text[i];
    }
    std::printf("%6.2f s  %-10s %d pixels, %d of them behind or beside a text%s\n", seconds, "3D object", pixels,
                touching, touching > 0 ? "  BEHIND TEXT" : "");
    readable = readable && touching == 0;
  }
  std::printf("lowest contrast %.2f : 1 (at least %.2f wanted)\n", lowest, least);
  return readable ? 0 : 1;
}
