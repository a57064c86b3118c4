#include "tools/content/marquee_theme.h"

#include <sstream>
#include <string>
#include <vector>

#include "tools/content/instruments.h"

namespace {

enum Sample { kBass = 1, kLead, kChord, kKick, kSnare, kHat };
enum Channel { kBassChannel, kDrumChannel, kChordChannel, kLeadChannel };

constexpr int kRowsPerBar = 16;

struct Chord {
  const char* root;  // the bass note, octave 1
  int arpeggio;      // the 0xy effect: semitones above the root
};
constexpr Chord kAm{"A-1", 0x37}, kF{"F-1", 0x47}, kC{"C-1", 0x47}, kG{"G-1", 0x47}, kE{"E-1", 0x47},
    kDm{"D-1", 0x37};

void Put(ModPattern& p, int row, int channel, int note, int sample, int effect = 0, int param = 0) {
  ModCell& cell = p.cells[row][channel];
  cell.note = note;
  cell.sample = note >= 0 ? sample : 0;
  cell.effect = effect;
  cell.param = param;
}

void Effect(ModPattern& p, int row, int channel, int effect, int param) {
  p.cells[row][channel].effect = effect;
  p.cells[row][channel].param = param;
}

// An eighth-note bass on the chord's root, with octave and fifth leaps.
void Bass(ModPattern& p, int bar, const Chord& chord) {
  static const int kSteps[8] = {0, 0, 12, 0, 0, 12, 0, 7};
  const int root = ModNote(chord.root);
  for (int i = 0; i < 8; ++i) Put(p, bar * kRowsPerBar + i * 2, kBassChannel, root + kSteps[i], kBass);
}

// Kick on one and three, snare on two and four, hats between; `full`
// false leaves only kick and hats.
void Drums(ModPattern& p, int bar, bool full) {
  const int c3 = ModNote("C-3");
  for (int row = 0; row < kRowsPerBar; row += 2) {
    const int at = bar * kRowsPerBar + row;
    if (row % 8 == 0)
      Put(p, at, kDrumChannel, c3, kKick);
    else if (row % 8 == 4 && full)
      Put(p, at, kDrumChannel, c3, kSnare);
    else
      Put(p, at, kDrumChannel, c3, kHat);
  }
  if (full && bar % 2 == 1) Put(p, bar * kRowsPerBar + 15, kDrumChannel, c3, kSnare);  // a pickup
}

// The chord as a fast arpeggio an octave above the bass, struck on the
// beats; the arpeggio runs on every row.
void Chords(ModPattern& p, int bar, const Chord& chord) {
  const int base = ModNote(chord.root) + 12;
  for (int row = 0; row < kRowsPerBar; ++row) {
    const int at = bar * kRowsPerBar + row;
    if (row % 4 == 0 || row == 6 || row == 14)
      Put(p, at, kChordChannel, base, kChord, 0x0, chord.arpeggio);
    else
      Effect(p, at, kChordChannel, 0x0, chord.arpeggio);
  }
}

// A bar of the lead from 16 tokens: a note ("E-3"), "." for nothing, "~"
// for vibrato on the sounding note, "^" to cut it.
void Lead(ModPattern& p, int bar, const std::string& tokens) {
  std::istringstream in(tokens);
  std::string token;
  for (int row = 0; row < kRowsPerBar && in >> token; ++row) {
    const int at = bar * kRowsPerBar + row;
    if (token == "~")
      Effect(p, at, kLeadChannel, 0x4, 0x44);
    else if (token == "^")
      Effect(p, at, kLeadChannel, 0xC, 0x00);
    else if (token != ".")
      Put(p, at, kLeadChannel, ModNote(token.c_str()), kLead);
  }
}

struct Section {
  Chord chords[4];
  const char* lead[4];  // null: no lead
  bool full_drums;
};

ModPattern MakePattern(const Section& s) {
  ModPattern p{};
  for (int bar = 0; bar < 4; ++bar) {
    Bass(p, bar, s.chords[bar]);
    Drums(p, bar, s.full_drums);
    Chords(p, bar, s.chords[bar]);
    if (s.lead[bar]) Lead(p, bar, s.lead[bar]);
  }
  return p;
}

// The last pattern: two bars of the tune, then the tonic struck once and
// left to fade.
ModPattern Ending() {
  ModPattern p = MakePattern(Section{{kF, kG, kAm, kAm},
                                     {"A-2 . C-3 . F-3 . . . E-3 . D-3 . C-3 . D-3 .",
                                      "D-3 ~ ~ ~ B-2 . . . G-2 . B-2 . D-3 . . .", nullptr, nullptr},
                                     true});
  for (int row = 32; row < 64; ++row)
    for (int channel = 0; channel < kModChannels; ++channel) p.cells[row][channel] = ModCell{};
  const int a1 = ModNote("A-1");
  Put(p, 32, kBassChannel, a1, kBass);
  Put(p, 32, kDrumChannel, ModNote("C-3"), kKick);
  Put(p, 32, kChordChannel, a1 + 12, kChord, 0x0, kAm.arpeggio);
  Put(p, 32, kLeadChannel, ModNote("A-2"), kLead);
  for (int row = 33; row < 64; ++row) {
    Effect(p, row, kBassChannel, 0xA, 0x01);
    Effect(p, row, kChordChannel, 0x0, kAm.arpeggio);
    Effect(p, row, kLeadChannel, row < 48 ? 0x4 : 0xA, row < 48 ? 0x44 : 0x02);
  }
  Effect(p, 48, kChordChannel, 0xC, 0x10);
  return p;
}

}  // namespace

ModSong MarqueeTheme() {
  ModSong song;
  song.title = "marquee theme";
  song.samples = {BassSample(), LeadSample(), ChordSample(), KickSample(), SnareSample(), HatSample()};

  const Section intro{{kAm, kF, kC, kG}, {nullptr, nullptr, nullptr, nullptr}, false};
  const Section verse{{kAm, kF, kC, kG},
                      {"A-2 . C-3 . E-3 ~ ~ ~ D-3 . C-3 . D-3 . E-3 .",
                       "F-3 ~ ~ ~ E-3 . D-3 . C-3 ~ ~ ~ A-2 . . .",
                       "G-2 . C-3 . E-3 ~ ~ ~ G-3 ~ ~ ~ E-3 . D-3 .",
                       "D-3 ~ ~ ~ ~ ~ ~ ~ B-2 . . . G-2 . ^ ."},
                      true};
  const Section answer{{kAm, kF, kC, kG},
                       {"E-3 ~ ~ ~ A-3 ~ ~ ~ G-3 . E-3 . D-3 . C-3 .",
                        "C-3 . D-3 . C-3 ~ ~ ~ A-2 ~ ~ ~ ~ ~ ^ .",
                        "E-3 . G-3 . E-3 ~ D-3 . C-3 . D-3 . E-3 ~ ~ ~",
                        "D-3 ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ^ . . ."},
                       true};
  const Section bridge{{kDm, kAm, kF, kE},
                       {"A-2 . D-3 . F-3 ~ ~ ~ E-3 . F-3 . G-3 ~ ~ ~",
                        "E-3 ~ ~ ~ D-3 . C-3 . B-2 . C-3 . A-2 ~ ~ ~",
                        "C-3 . . . A-2 . C-3 . F-3 ~ ~ ~ E-3 . D-3 .",
                        "G#2 ~ ~ ~ B-2 ~ ~ ~ E-3 ~ ~ ~ D-3 . B-2 ."},
                       true};
  song.patterns = {MakePattern(intro), MakePattern(verse), MakePattern(answer), MakePattern(bridge), Ending()};
  // Speed 6 at 125 beats a minute: a row is a sixteenth note.
  song.patterns[0].cells[0][kLeadChannel].effect = 0xF;
  song.patterns[0].cells[0][kLeadChannel].param = 6;
  song.orders = {0, 1, 2, 3, 1, 2, 4};
  return song;
}
