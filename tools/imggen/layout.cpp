/*
 * Holds the fixed geometry that both the page pictures and the mockups read. Each function builds
 * its table of Section values once, in a function-local static, and returns a reference that stays
 * valid for the rest of the run. A Section gives a titled panel's box, and its Rows give top
 * offsets from that box. Each Cell has a kind, a label and a centre measured from the panel's left
 * edge, so moving a panel moves all its controls with it. Choice cells carry their option names,
 * and the number of names decides which LED strip the mockup draws.
 */
#include "tools/imggen/layout.h"

namespace imggen {

namespace {

// Three names, so a Choice cell using them gets the three-LED strip and protector in the mockup.
const std::vector<const char*> kOscShapes = {"SAW", "PULSE", "TRIANGLE"};
// Four names, so the mockup picks the four-LED strip and protector for it.
const std::vector<const char*> kOsc2Shapes = {"SAW", "PULSE", "TRIANGLE", "X-MOD"};
// Eight names. That is not 3, 4 or 7, so the mockup falls back to its default eight-LED strip and
// protector.
const std::vector<const char*> kLfoShapes = {"SINE",   "TRIANGLE", "SAW UP",   "SAW DOWN",
                                             "SQUARE", "S&H",      "SLEW S&H", "NOISE"};
// The trigger modes by the numbers the display shows for them.
const std::vector<const char*> kTriggers = {"0", "1", "2", "3"};

// Rows of the two layout bands of the page: the upper sections are 244
// high, the lower ones 311.
const int kUpperY = 8, kUpperH = 244, kLowerY = 260, kLowerH = 311;
// Row tops are measured from each section's top edge. The lower band's third row sits at 224, and
// with a 14-high label from top + 52 its label ends at 290, inside the 311-high lower sections.
const int kRow1 = 36, kRow2 = 140, kLowRow2 = 136, kLowRow3 = 224;

}  // namespace

// Built once, on the first call. The upper sections tile the band from left to right with 8-pixel
// gutters. For example, OSCILLATOR 1 spans 8..240 and OSCILLATOR 2 spans 248..512, while AMPLIFIER
// ends at 1492, inside the 1500-wide window. The lower band starts at x 456, just right of the
// lower-left area, which ends at 8 + 440 = 448.
const std::vector<Section>& editorSections() {
  static const std::vector<Section> sections = {
      {"OSCILLATOR 1",
       8,
       kUpperY,
       232,
       kUpperH,
       {{kRow1,
         {{Kind::Semitone, "SEMITONE", 44},
          {Kind::SmallKnob, "TUNE", 116},
          {Kind::Knob, "PULSE WIDTH", 188}}},
        {kRow2, {{Kind::Choice, "SHAPE", 40, kOscShapes}}}}},
      {"OSCILLATOR 2",
       248,
       kUpperY,
       264,
       kUpperH,
       {{kRow1,
         {{Kind::Semitone, "SEMITONE", 52},
          {Kind::SmallKnob, "TUNE", 132},
          {Kind::Knob, "PULSE WIDTH", 212}}},
        {kRow2,
         {{Kind::Choice, "SHAPE", 40, kOsc2Shapes},
          {Kind::Switch, "KEYTRACK", 172},
          {Kind::Switch, "SYNC", 228}}}}},
      {"OSCILLATOR 3",
       520,
       kUpperY,
       184,
       kUpperH,
       {{kRow1, {{Kind::Semitone, "SEMITONE", 52}, {Kind::SmallKnob, "TUNE", 132}}},
        {kRow2, {{Kind::Choice, "SHAPE", 40, kOscShapes}}}}},
      {"MIXER",
       712,
       kUpperY,
       216,
       kUpperH,
       {{kRow1, {{Kind::Knob, "OSC 1", 40}, {Kind::Knob, "OSC 2", 108}, {Kind::Knob, "OSC 3", 176}}},
        {kRow2, {{Kind::Knob, "NOISE", 72}, {Kind::Knob, "EXTERNAL", 144}}}}},
      {"FILTER",
       936,
       kUpperY,
       332,
       kUpperH,
       {{kRow1,
         {{Kind::Knob, "CUTOFF", 56},
          {Kind::Knob, "RESONANCE", 166},
          {Kind::SmallKnob, "ENV 1 AMOUNT", 276}}},
        {kRow2,
         {{Kind::SmallKnob, "VELOCITY", 44},
          {Kind::SmallKnob, "KEYTRACK", 120},
          {Kind::Menu, "MOD SOURCE", 208},
          {Kind::SmallKnob, "MOD AMOUNT", 292}}}}},
      {"AMPLIFIER",
       1276,
       kUpperY,
       216,
       kUpperH,
       {{kRow1, {{Kind::Knob, "VOLUME", 56}, {Kind::SmallKnob, "VELOCITY", 160}}},
        {kRow2, {{Kind::SmallKnob, "PANNING", 56}, {Kind::Knob, "MAIN VOLUME", 160}}}}},
      {"LFO 1",
       456,
       kLowerY,
       144,
       kLowerH,
       {{kRow1, {{Kind::Knob, "SPEED", 72}}}, {kLowRow2, {{Kind::Choice, "SHAPE", 30, kLfoShapes}}}}},
      {"LFO 2",
       608,
       kLowerY,
       88,
       kLowerH,
       {{kRow1, {{Kind::Knob, "SPEED", 44}}}, {kLowRow2, {{Kind::Knob, "DELAY", 44}}}}},
      // Wide enough for the names of its two padlocks (kPitchLockX).
      {"PITCH & GLIDE",
       704,
       kLowerY,
       232,
       kLowerH,
       {{kRow1, {{Kind::SmallKnob, "MOD AMOUNT", 60}, {Kind::Knob, "PORTAMENTO", 172}}},
        {kLowRow2, {{Kind::Menu, "MOD SOURCE", 60}, {Kind::Menu, "GLIDE MODE", 172}}},
        {kLowRow3, {{Kind::Menu, "BEND RANGE", 116}}}}},
      // One row per unit, in the order its signal takes: source, amount,
      // destination.
      {"MODULATION UNITS",
       944,
       kLowerY,
       416,
       kLowerH,
       {{28,
         {{Kind::Menu, "SOURCE 1", 72},
          {Kind::SmallKnob, "AMOUNT 1", 208},
          {Kind::Menu, "DESTINATION 1", 344}}},
        {96,
         {{Kind::Menu, "SOURCE 2", 72},
          {Kind::SmallKnob, "AMOUNT 2", 208},
          {Kind::Menu, "DESTINATION 2", 344}}},
        {164,
         {{Kind::Menu, "SOURCE 3", 72},
          {Kind::SmallKnob, "AMOUNT 3", 208},
          {Kind::Menu, "DESTINATION 3", 344}}},
        {232,
         {{Kind::Menu, "SOURCE 4", 72},
          {Kind::SmallKnob, "AMOUNT 4", 208},
          {Kind::Menu, "DESTINATION 4", 344}}}}},
      {"PERFORMANCE",
       1368,
       kLowerY,
       124,
       kLowerH,
       {{kRow1, {{Kind::Knob, "MOD WHEEL", 38}, {Kind::Knob, "BREATH", 96}}},
        {kLowRow2, {{Kind::SmallKnob, "CV 2 AMT", 38}, {Kind::Switch, "SUSTAIN", 96}}},
        {kLowRow3, {{Kind::Menu, "CV 2 SOURCE", 62}}}}},
  };
  return sections;
}

const std::vector<Section>& envelopeSections() {
  // half = (311 - 8) / 2 = 151, so envelope 1 takes 151 rows and an 8-pixel gap follows. Envelope
  // 2 gets the rest, 311 - 151 - 8 = 152 rows from y 159, so the odd leftover row goes to the
  // second panel.
  static const int half = (kLowerAreaH - 8) / 2;
  // Both envelope panels share this one row, so any edit here changes both. Its four-name TRIGGER
  // choice gets the four-LED strip.
  static const std::vector<Row> rows = {{32,
                                         {{Kind::Knob, "ATTACK", 36},
                                          {Kind::Knob, "DECAY", 104},
                                          {Kind::Knob, "SUSTAIN", 172},
                                          {Kind::Knob, "RELEASE", 240},
                                          {Kind::SmallKnob, "KEYTRACK", 308},
                                          {Kind::Choice, "TRIGGER", 368, kTriggers}}}};
  static const std::vector<Section> sections = {
      {"ENVELOPE 1", 0, 0, kLowerAreaW, half, rows},
      {"ENVELOPE 2", 0, half + 8, kLowerAreaW, kLowerAreaH - half - 8, rows},
  };
  return sections;
}

// A single panel filling the whole lower-left area, in the same picture coordinates as the
// envelopes, so either picture can stand in that area.
const Section& arpeggiatorSection() {
  // Its three choices have 3, 4 and 7 options, and each maps to a matching LED strip in the
  // mockup. The TEMPO Area cell gets no label here, only a 112 x 80 picture of its own.
  static const Section section = {
      "ARPEGGIATOR",
      0,
      0,
      kLowerAreaW,
      kLowerAreaH,
      {{kRow1,
        {{Kind::Choice, "ON / OFF", 40, {"OFF", "ON", "LATCH"}},
         {Kind::Choice, "RANGE", 176, {"1 OCT", "2 OCT", "3 OCT", "4 OCT"}},
         {Kind::Choice, "MODE", 312, {"UP", "DOWN", "UP-DOWN", "DOWN-UP", "ORDER", "RANDOM", "CHORD"}}}},
       {184,
        {{Kind::Area, "TEMPO", 104}, {Kind::Switch, "HOST TEMPO", 208}, {Kind::Switch, "CLOCK SYNC", 312}}}}};
  return section;
}

}  // namespace imggen
