/*
 * Reads capture script text into a CaptureScript and answers what a run asks of it.
 * ParseScriptText cuts the text into lines and ParseScriptLine adds each to the same script, so a
 * repeated setting takes its latest value while frames, events and losses pile up. The parsers
 * return false with a message in `error`; by then part of the failing line may already be stored.
 * Lines are checked on their own, so conflicts between them show only when ScriptProblem looks at
 * the finished script.
 */
#include "tools/capture/capture_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Takes a word only if all of it is a number that fits an int: "12x" fails because parsing stops
// at the x. `errno` is cleared first since strtoll sets it on overflow but does not reset it. On
// false `value` is untouched.
bool ParseNumber(const std::string& word, int& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(word.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

std::string Upper(std::string word) {
  // toupper is undefined for negative values, which a plain char can hold, hence the unsigned
  // cast.
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// A missing word arrives as an empty string and is refused here too. `frame` is written before the
// range check, so after a false it may hold a number out of range.
bool ParseFrame(const std::string& word, int& frame, std::string& error) {
  if (!ParseNumber(word, frame) || frame < 1 || frame > kLastScriptFrame) {
    error = "frame must be a number from 1 to " + std::to_string(kLastScriptFrame) + ", not '" + word + "'";
    return false;
  }
  return true;
}

// The rest of the line as frames and ranges (F-L), with spaces or commas
// between them.
bool ParseFrameList(const std::string& command, std::istringstream& line, FrameSet& frames,
                    std::string& error) {
  std::string rest;
  std::getline(line, rest);
  for (char& c : rest)
    if (c == ',') c = ' ';
  std::istringstream words(rest);
  std::string word;
  bool any = false;
  while (words >> word) {
    // "200-205" splits into 200 and 205. A dash at either end leaves one half empty, which
    // ParseFrame refuses, so "-5" and "5-" are errors.
    const size_t dash = word.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!ParseFrame(word, first, error)) return false;
      last = first;
    } else if (!ParseFrame(word.substr(0, dash), first, error) || !ParseFrame(word.substr(dash + 1), last, error)) {
      return false;
    }
    if (last < first) {
      error = "frame range '" + word + "' runs backwards";
      return false;
    }
    // Goes in at once: when a later word fails, the frames before it stay in the set.
    frames.Add(first, last);
    any = true;
  }
  // Reached with nothing read when the command stands alone or is followed by nothing but commas.
  if (!any) error = command + " needs at least one frame";
  return any;
}

bool ParseUpDown(const std::string& word, bool& down, std::string& error) {
  if (word == "down" || word == "up") {
    down = word == "down";
    return true;
  }
  error = "expected down or up, not '" + word + "'";
  return false;
}

}  // namespace

// Keeps `ranges` sorted and apart, which Contains, First and Last rely on. After sorting, only the
// last merged range can meet the next one: with 200-205 present, adding 206-210 leaves the single
// range 200-210. The larger end is kept because a range may lie wholly inside the one before it.
void FrameSet::Add(int first, int last) {
  ranges.emplace_back(first, last);
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int, int>> merged;
  for (const std::pair<int, int>& range : ranges) {
    // Ranges that overlap or touch become one (last + 1 cannot overflow:
    // frames stay far below INT_MAX).
    if (!merged.empty() && range.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.push_back(range);
  }
  ranges = std::move(merged);
}

bool FrameSet::Contains(int frame) const {
  // Finds the first range that starts after `frame`; INT_MAX puts a range starting at `frame`
  // itself before that point. Only the range just before can hold the frame: with 1-1 and 200-205,
  // frame 203 is tested against 205 and found, frame 90 against 1 and not.
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(frame, INT_MAX));
  return after != ranges.begin() && frame <= std::prev(after)->second;
}

// A number is tried first and never looked up as a name, so 256 gives -1 at once. Names match in
// either case; command words in ParseScriptLine do not.
int KeyCodeByName(const std::string& name) {
  static const std::map<std::string, int> names = {
      {"ESC", 1},    {"ESCAPE", 1}, {"ENTER", 28}, {"RETURN", 28}, {"LCTRL", 29}, {"SPACE", 57},
      {"F1", 59},    {"F2", 60},    {"F3", 61},    {"F4", 62},     {"F5", 63},    {"F6", 64},
      {"F7", 65},    {"F8", 66},    {"F9", 67},    {"F10", 68},    {"F11", 87},   {"F12", 88},
      {"UP", 200},   {"DOWN", 208},
  };
  int code = 0;
  if (ParseNumber(name, code)) return code >= 0 && code <= 255 ? code : -1;
  const auto it = names.find(Upper(name));
  return it == names.end() ? -1 : it->second;
}

// Dispatches on the first word. Words missing from the line leave w1 to w3 empty, which each
// command either refuses or takes as its default; words beyond those a command reads are ignored.
bool ParseScriptLine(const std::string& line, CaptureScript& script, std::string& error) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string command;
  if (!(words >> command)) return true;  // blank or comment

  std::string w1, w2, w3;
  ScriptEvent event;
  if (command == "fps") {
    if (!(words >> w1) || !ParseNumber(w1, script.fps) || script.fps < 1 || script.fps > 1000) {
      error = "fps must be a number from 1 to 1000";
      return false;
    }
  } else if (command == "answer") {
    words >> w1;
    if (w1 != "yes" && w1 != "no") {
      error = "answer must be yes or no";
      return false;
    }
    script.answer_yes = w1 == "yes";
  } else if (command == "capture") {
    return ParseFrameList(command, words, script.capture_frames, error);
  } else if (command == "stop") {
    words >> w1;
    return ParseFrame(w1, script.stop_frame, error);
  } else if (command == "key" || command == "tap") {
    bool down = true;
    const bool tap = command == "tap";
    words >> w1 >> w2;
    if (!tap) words >> w3;
    // Frame, direction and key are all checked before the first push, so a refused line adds no
    // event.
    if (!ParseFrame(w1, event.frame, error)) return false;
    if (!tap && !ParseUpDown(w2, down, error)) return false;
    const std::string key = tap ? w2 : w3;
    event.a = KeyCodeByName(key);
    if (event.a < 0) {
      error = "unknown key '" + key + "'";
      return false;
    }
    event.kind = down ? ScriptEventKind::KeyDown : ScriptEventKind::KeyUp;
    script.events.push_back(event);
    // "tap 10 SPACE" becomes KeyDown at 10 and KeyUp at 11. The release is stored right after the
    // press, so `events` need not be in frame order.
    if (tap) {
      event.frame += 1;
      event.kind = ScriptEventKind::KeyUp;
      script.events.push_back(event);
    }
  } else if (command == "mouse") {
    bool down = true;
    words >> w1 >> w2 >> w3;
    if (!ParseFrame(w1, event.frame, error) || !ParseUpDown(w2, down, error)) return false;
    if (!ParseNumber(w3, event.a) || event.a < 0 || event.a > 3) {
      error = "mouse button must be 0 to 3";
      return false;
    }
    event.kind = down ? ScriptEventKind::MouseDown : ScriptEventKind::MouseUp;
    script.events.push_back(event);
  } else if (command == "pointer") {
    words >> w1 >> w2 >> w3;
    if (!ParseFrame(w1, event.frame, error)) return false;
    // Any int is accepted, negative coordinates included.
    if (!ParseNumber(w2, event.a) || !ParseNumber(w3, event.b)) {
      error = "pointer needs x and y";
      return false;
    }
    event.kind = ScriptEventKind::Pointer;
    script.events.push_back(event);
  } else if (command == "click" || command == "close") {
    words >> w1;
    if (!ParseFrame(w1, event.frame, error)) return false;
    event.kind = command == "click" ? ScriptEventKind::Click : ScriptEventKind::Close;
    script.events.push_back(event);
  } else if (command == "focus") {
    words >> w1 >> w2;
    if (!ParseFrame(w1, event.frame, error)) return false;
    if (w2 != "on" && w2 != "off") {
      error = "focus must be on or off";
      return false;
    }
    event.kind = ScriptEventKind::Focus;
    event.a = w2 == "on" ? 1 : 0;
    script.events.push_back(event);
  } else if (command == "lose") {
    DeviceLoss loss;
    words >> w1 >> w2;
    if (!ParseFrame(w1, loss.first, error)) return false;
    // Without a second word the count keeps DeviceLoss's default of 1.
    if (!w2.empty() && (!ParseNumber(w2, loss.count) || loss.count < 1)) {
      error = "lose needs a frame count from 1 on, not '" + w2 + "'";
      return false;
    }
    script.losses.push_back(loss);
  } else if (command == "fail") {
    int count = -1;
    words >> w1 >> w2;
    if (w1.empty()) {
      error = "fail needs the name of a call";
      return false;
    }
    if (!w2.empty() && (!ParseNumber(w2, count) || count < 1)) {
      error = "fail needs a call count from 1 on, not '" + w2 + "'";
      return false;
    }
    // Keyed by name, so a second line for the same call replaces the first count instead of adding
    // to it.
    script.failing_calls[w1] = count;
  } else if (command == "compose") {
    words >> w1;
    char* end = nullptr;
    const unsigned long colour = std::strtoul(w1.c_str(), &end, 16);
    // The length test keeps out short forms such as FFF, and `end` catches a word such as 12345G,
    // where parsing stops at the G.
    if (!w1.empty() && (w1.size() != 6 || *end != '\0')) {
      error = "compose takes a desktop colour as six hex digits RRGGBB, not '" + w1 + "'";
      return false;
    }
    script.compose = true;
    script.desktop_colour = w1.empty() ? 0 : static_cast<uint32_t>(colour);
  } else if (command == "memory") {
    // One word has to be read to tell "every" from a frame list, so the position before it is
    // kept. Reading may have run into the end of the line; the state is therefore cleared before
    // going back, and ParseFrameList sees that word again.
    const std::streampos list = words.tellg();
    if (!(words >> w1) || w1 != "every") {
      words.clear();
      words.seekg(list);
      return ParseFrameList(command, words, script.memory_frames, error);
    }
    words >> w2;
    if (!ParseNumber(w2, script.memory_every) || script.memory_every < 1) {
      error = "memory every needs a frame count from 1 on";
      return false;
    }
  } else if (command == "from") {
    words >> w1;
    char* end = nullptr;
    const double seconds = std::strtod(w1.c_str(), &end);
    // Written as !(seconds >= 0) because strtod accepts "nan", which would pass a test for seconds
    // < 0. The upper bound keeps the frame number in FirstShownFrame within an int: 86400 seconds
    // at 1000 fps is 86,400,000 frames.
    if (w1.empty() || *end != '\0' || !(seconds >= 0) || seconds > 86400) {
      error = "from takes the seconds of the run to start showing at (0 to 86400), not '" + w1 + "'";
      return false;
    }
    script.from_seconds = seconds;
  } else if (command == "live") {
    script.live = true;
  } else if (command == "unbatched") {
    script.unbatched = true;
  } else if (command == "steps") {
    words >> w1 >> w2;
    // Both ends are required, and a single frame is given as FIRST equal to LAST.
    if (!ParseFrame(w1, script.steps_first, error) || !ParseFrame(w2, script.steps_last, error)) return false;
    if (script.steps_last < script.steps_first) {
      error = "steps runs backwards";
      return false;
    }
  } else if (command == "count") {
    words >> w1;
    if (w1.empty()) {
      error = "count needs the name of a call";
      return false;
    }
    script.counted_calls.insert(w1);
  } else {
    error = "unknown command '" + command + "'";
    return false;
  }
  return true;
}

// "lose 100 3" covers 100, 101 and 102: 102 - 100 is below 3, 103 - 100 is not. Comparing the
// difference avoids first + count, which could overflow since the count may be as large as an int.
bool DeviceLostIn(const CaptureScript& script, int frame) {
  for (const DeviceLoss& loss : script.losses)
    if (frame >= loss.first && frame - loss.first < loss.count) return true;
  return false;
}

bool MemorySampledAt(const CaptureScript& script, int frame) {
  // The test for memory_every > 0 must come first, as it guards the remainder against division by
  // zero.
  return script.memory_frames.Contains(frame) || (script.memory_every > 0 && frame % script.memory_every == 0);
}

// Stops at the first line that fails; what earlier lines added stays in `script`. Blank and
// comment lines are counted too, so the number matches the text.
bool ParseScriptText(const std::string& text, CaptureScript& script, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ParseScriptLine(line, script, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

// At 60 fps, 12.5 seconds are 750 frames, so frame 751 is the first shown. The product is taken
// here and not while parsing, so `from` may stand before `fps` in the script.
int FirstShownFrame(const CaptureScript& script) {
  return static_cast<int>(std::lround(script.from_seconds * script.fps)) + 1;
}

std::string ScriptProblem(const CaptureScript& script) {
  const int first = FirstShownFrame(script);
  // First() is the lowest captured frame, so testing it alone covers the whole set.
  if (!script.capture_frames.empty() && script.capture_frames.First() < first) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", script.from_seconds);
    return "frame " + std::to_string(script.capture_frames.First()) + " is captured, but the run shows frames from " +
           std::to_string(first) + " on (from " + seconds + ")";
  }
  if (script.live && (script.stop_frame > 0 || !script.capture_frames.empty()))
    return "a live run plays until the program ends: it takes no stop and no capture";
  return "";
}

// A stop wins over captures even when it comes earlier: stop 100 with capture 200 gives 100.
int LastFrame(const CaptureScript& script) {
  if (script.stop_frame > 0) return script.stop_frame;
  return script.capture_frames.Last();
}
