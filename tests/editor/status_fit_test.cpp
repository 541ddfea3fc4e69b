// The header's status, value and CC lines at each window size, measured in
// the window's pixels: each message the editor writes there, in its longest
// realistic form (typical file, port and patch names), is drawn whole -
// smaller where it must, never below the least readable size - and its ink
// stays inside its line. Only a name longer than a whole line (a 40-character
// bank file name at the smallest size) is shortened, and then between its
// words.
#include <algorithm>
#include <string>
#include <vector>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IParam.h"
#include "src/EditorParams.h"
#include "src/ValueDisplays.h"
#include "src/VivivI.h"
#include "tests/editor/editor_fixture.h"

namespace {

// A bank file name of 40 characters.
const std::string kLongBank = "Strings and Pads for the Winter Tour.vrn";
// A deep folder path, used whole or with a bank name after it as the third line of the save and
// import messages; those lines are marked as names, so they may be shortened between words.
const std::string kFolder = "/home/musician/.local/share/VivivI Editor/Patches/Factory";

// One message: the three lines as its producer writes them. A line marked
// as a name may be shortened between words when it cannot fit whole.
struct Message {
  // Label for the failure trace only; it is never drawn.
  const char* what;
  // Index 0 goes to the name line, 1 to the value line and 2 to the CC line, in the order of
  // kLines; an empty string means the line is left blank.
  std::string lines[3];
  // A shorter braced list such as {false, true} leaves the remaining elements false, and messages
  // that give no list keep this all-false default, so only the lines set to true may be shortened.
  bool name[3] = {false, false, false};
};

// The table is a function-local static, built on the first call from either test and shared after
// that; kLongBank and kFolder are defined above it, so they are ready when it is built.
const std::vector<Message>& Messages() {
  static const std::vector<Message> kMessages = {
      {"no ports", {"Set MIDI I/O First!", "Nothing sent to the Varno", ""}},
      {"randomized unsent", {"Patch Randomized", "Not sent: Set MIDI I/O First!", ""}},
      {"server gone", {"MIDI server stopped", "Ports open again once it runs", ""}},
      {"port gone", {"MIDI Out port lost", "Midi Through:Midi Through Port-0 14:0", ""}, {false, true}},
      {"input flood", {"MIDI In: 65535 messages dropped!", "", ""}},
      {"output flood", {"MIDI Out: 65535 messages lost!", "", ""}},
      {"sysex too big", {"MIDI In: SysEx too big!", "", ""}},
      {"job waits", {"Varno busy - please wait", "Request of program 99 follows", ""}},
      {"job refused", {"Varno busy - try again", "Store to the librarian not started", ""}},
      {"many refused", {"Varno busy - try again", "Request of 99 patches not started", ""}},
      {"click refused", {"Varno busy - try again", "Click not taken during the transfer", ""}},
      {"click refused while a job runs",
       {"Varno busy: Request of 99 patches", "Click not taken during the transfer",
        "Try again once it ends"}},
      {"job refused while a job runs",
       {"Varno busy: Global settings read", "Request of 99 patches not started", "Try again once it ends"}},
      {"category set", {"Category set to INIT", "Slot 99 of " + kLongBank, ""}, {false, true, false}},
      {"slot initialized", {"Slot initialized", "Slot 99 of " + kLongBank, ""}, {false, true, false}},
      {"slot not initialized",
       {"Slot not initialized", "Slot 99 of " + kLongBank, kLongBank + " is no longer edited"},
       {false, true, true}},
      {"slot not chosen", {"Slot not initialized", "Choose a slot of the edited bank first", ""}},
      {"nothing asked", {"Nothing asked of the Varno", "Choose a slot of the edited bank first", ""}},
      {"nothing sent", {"Nothing sent", "Choose a slot first", ""}},
      {"name full", {"Name full: 14 characters", "A slot's name holds no more", ""}},
      {"settings missing", {"VivivI Editor UI.txt MISSING!", "Contact support", ""}},
      {"settings unwritten", {"VivivI Editor UI.txt cannot be written", "Settings not saved", ""}},
      {"settings unreadable", {"VivivI Editor UI.txt cannot be read", "Settings not saved", ""}},
      {"globals left out", {"Global settings not read", "Sound sent without them", ""}},
      {"sound stored", {"Sound stored in the librarian", "Slot 99 of the edited bank", ""}},
      {"timed out", {"CONNECTION TIMED OUT!", "No answer - check MIDI In/Out", ""}},
      {"request not started",
       {"Data request STOPPED!", "Nothing asked of the Varno", "Factory 2.vrn is no longer edited"}},
      {"request stopped",
       {"Data request STOPPED!", "12 of 99 patches received", kLongBank + " is no longer edited"},
       {false, false, true}},
      {"storing", {"Storing program 40 to the Varno...", "", ""}},
      {"stored", {"40 programs stored", "Programs 1 to 40 of the Varno", ""}},
      {"bank field blocked", {"Save bank or Discard changes!", "Factory 2.vrn has unsaved changes", ""}},
      {"long bank blocked",
       {"Save bank or Discard changes!", kLongBank + " has unsaved changes", ""},
       {false, true, false}},
      {"arp sync", {"Arp Tempo Sync", "OFF", "CC|127"}},
      {"size", {"Window size NORMAL", "Applies when the editor opens again", ""}},
      {"ports asked", {"Set MIDI In and MIDI Out", "", ""}},
      {"search miss", {"No results - Try another keyword!", "Tip: Note that letter size matters..", ""}},
      {"search short", {"Enter 2 digits or more!", "", ""}},
      {"search hit", {"1386 patches found", "Search: WINTER FLUTE A", ""}},
      {"search closed", {"Search closed", "", ""}},
      {"discarded", {"Changes discarded", "Factory 2.vrn as saved", ""}},
      {"discarded long", {"Changes discarded", kLongBank + " as saved", ""}, {false, true, false}},
      {"discarded gone", {"Changes discarded", kLongBank, "No longer in the library"}, {false, true, false}},
      {"rename empty", {"Empty slot - nothing to rename!", "", ""}},
      {"renamed", {"Slot 99 renamed to WINTER FLUTE A", "", ""}},
      {"globals", {"Not yet read from the Varno", "Choose MIDI OUT to read them", ""}},
      {"port chosen", {"MIDI Out", "varno-sim-01:Varno In", ""}},
      {"port not opened",
       {"MIDI Out: cannot open", "Midi Through:Midi Through Port-0 14:0", ""},
       {false, true}},
      {"port refused",
       {"MIDI Out: cannot open", "JACK server full", "varno-sim-01:Varno In"},
       {false, false, true}},
      {"ports refused",
       {"MIDI ports: cannot open", "JACK server not answering", "In: varno:out | Out: varno:in"},
       {false, false, true}},
      {"server silent", {"JACK server not answering", "In: varno:out | Out: varno:in", ""}, {false, true}},
      {"ports asked, server full", {"Set MIDI In and MIDI Out", "JACK server full", ""}},
      {"port opening", {"MIDI Out: opening", "varno-sim-01:Varno In", ""}, {false, true}},
      {"port missing", {"MIDI Out port not found", "varno-sim-01:Varno In", ""}, {false, true}},
      {"ports missing", {"MIDI ports not found", "In: varno:out | Out: varno:in", ""}, {false, true}},
      {"ports lost", {"MIDI ports lost", "In: varno:out | Out: varno:in", ""}, {false, true}},
      {"saved", {"Bank saved", "Factory/Factory 2.vrn", kFolder}, {false, false, true}},
      {"saved long", {"Bank saved", "Factory/" + kLongBank, kFolder}, {false, true, true}},
      {"request cancelled", {"Data request cancelled", "Factory 2.vrn unchanged", ""}},
      {"copied", {"WINTER FLUTE A copied to slot 99", "", ""}},
      {"pasted", {"WINTER FLUTE A pasted into slot 99", "", ""}},
      {"welcome", {"Tarnwel VivivI Plug-in", "1.0.0 10-Oct-2020", "---"}},
      {"device check", {"Please wait, checking DeviceID 16", "", ""}},
      {"request done", {"Data request completed!", "Sound received from the Varno", ""}},
      {"requests done", {"Data request CANCELLED!", "98 of 99 patches received", ""}},
      {"nowhere to receive", {"No bank to receive into!", "Choose an edited bank first", ""}},
      {"receiving", {"Receiving patch 99 of 99...", "", ""}},
      {"connecting", {"Processing, please wait...", "", ""}},
      {"no response", {"No response from Hardware", "", ""}},
      {"ready", {"Plug-in is ready to go!", "", ""}},
      {"globals read", {"Reading global settings...", "From the Varno", ""}},
      {"empty library", {"The library holds no bank!", "Import a bank file first", ""}},
      {"no bank", {"No bank chosen to edit!", "Choose one in the bank menu", ""}},
      {"slot empty", {"Nothing sent: the slot is empty", "", ""}},
      {"slot sent", {"Slot 99 sent to the edit buffer", "No program stored", ""}},
      {"nothing to store", {"Nothing to store", "No whole sound in slots 1 to 40", ""}},
      {"store cancelled", {"Store cancelled", "No program of the Varno changed", ""}},
      {"import unreadable",
       {"Import failed: file not readable", "/home/musician/incoming/three-sounds.syx", ""},
       {false, true, false}},
      {"import no sound", {"Nothing imported: no Varno sound", "three-sounds.syx", ""}},
      {"import no sound 2", {"Nothing imported: no Varno 2 sound", "three-sounds.syx", ""}},
      {"import already", {"Already in the library", "Factory 2.vrn", ""}},
      {"import no name", {"Import failed: no free file name", "three-sounds.syx", ""}},
      {"import unwritten",
       {"Import failed: file not written", kFolder + "/three-sounds.syx", ""},
       {false, true}},
      {"imported", {"Imported 3 sounds as a bank", "three-sounds.vrn", "Slots 1 to 3 from the file"}},
      {"imported one", {"Imported 1 sound as a bank", "three-sounds.vrn", "Slot 1 from the file"}},
      {"imported many", {"Imported 990 sounds as 10 banks", "three-sounds Singles 1.vrn", ""}},
      {"imported many, the last bank short",
       {"Imported 987 sounds as 10 banks", "three-sounds Singles 1.vrn",
        "Last bank: slots 1 to 96 from the file"}},
      {"imported long",
       {"Imported 98 sounds as a bank", kLongBank, "Slots 1 to 98 from the file"},
       {false, true, false}},
      {"import held", {"Import failed: incoming SysEx is held", "three-sounds.syx", ""}},
      {"slot import", {"Slot 99 holds WINTER FLUTE A", "Last of 99 sounds in", "three-sounds.syx"}},
      {"slot import one", {"Slot 99 holds WINTER FLUTE A", "Imported from", "Winter Pads.syx"}},
      {"slot import long",
       {"Slot 99 holds WINTER FLUTE A", "Last of 99 sounds in", kLongBank},
       {false, false, true}},
      {"save failed",
       {"Save failed", "a file of that name exists", kFolder + "/" + kLongBank},
       {false, false, true}},
      {"save failed disk",
       {"Save failed", "No space left on device", kFolder + "/Factory 2.vrn"},
       {false, false, true}},
      {"changed file kept",
       {"Bank not saved: its file changed", kLongBank, "Your changes are still unsaved"},
       {false, true, false}},
      {"changed file taken",
       {"Bank read again from its file", kLongBank, "Your unsaved changes were discarded"},
       {false, true, false}},
      {"chosen bank read again",
       {"Edited bank chosen", kLongBank, "Read again: its file changed on disk"},
       {false, true, false}},
      {"chosen bank gone",
       {"Source bank chosen", "Factory 2.vrn", kLongBank + " is gone from disk"},
       {false, false, true}},
      {"bank cut",
       {"Bank cut short: 98 whole sounds", kLongBank, "Slots 55 to 99 hold initial sounds"},
       {false, true, false}},
      {"settings not understood",
       {"VivivI Editor UI.txt not understood", "Default window size used", "The file is left as it is"}},
      {"settings link",
       {"VivivI Editor UI.txt links to nothing", "Default settings used", "The file is left as it is"}},
      {"files left out",
       {"1024 bank files left out: see the log", kLongBank, "Could not be moved to Converted Banks"},
       {false, true, false}},
      {"file left out",
       {"1 bank file left out", kLongBank, "Cannot be read: Permission denied"},
       {false, true, false}},
  };
  // A const reference to the one table, so each size in each test reads the same messages without
  // copying them.
  return kMessages;
}

// Maps a message's line index to the tag of the control that shows it; the second test reads only
// the first two, the name and the value.
constexpr int kLines[3] = {kControlDisplayName, kControlDisplayValue, kControlDisplayCC};
// Only the three upper bytes of a pixel are compared: one whose upper bytes are 30, 40 and 120
// counts as ink, since 120 reaches 100, while 99, 99 and 99 does not.
constexpr int kInk = 100;  // a channel this bright is a glyph's (the lines are dark)

// A separator ends a word; a dot only when it follows a word.
bool EndsAWord(const std::string& text, size_t i) {
  // Takes the character at i, so i must be inside text.
  const char c = text[i];
  // The recursion walks back over a run of dots: in "matters.." the first dot follows 's' and ends
  // a word, and the second follows that dot and does not; a dot at index 0 never ends a word.
  if (c == '.') return i > 0 && !EndsAWord(text, i - 1);
  // Any other character, a letter or a digit included, does not end a word.
  return c == ' ' || c == '/' || c == '-' || c == '_' || c == ':';
}

// Whether shown is full cut between words: a start of whole words, "...",
// and an end of whole words.
bool CutBetweenWords(const std::string& full, const std::string& shown) {
  // Each occurrence of "..." is tried in turn, overlapping ones included ("...." is tried at 0 and
  // at 1), because the kept text may itself hold dots.
  for (size_t dots = shown.find("..."); dots != std::string::npos; dots = shown.find("...", dots + 1)) {
    // The text before the dots must be a start of full and the text after them an end of it; the
    // tail may be empty.
    const std::string head = shown.substr(0, dots), tail = shown.substr(dots + 3);
    // Rejects a shown text with no kept start, and one that drops nothing: head plus tail must be
    // shorter than full, which also keeps the two from overlapping and keeps the index used below
    // from going below zero.
    if (head.empty() || head.size() + tail.size() >= full.size()) continue;
    // The head must match the start of full character by character.
    if (full.compare(0, head.size(), head) != 0) continue;
    // The tail must match the end of full character by character.
    if (full.compare(full.size() - tail.size(), tail.size(), tail) != 0) continue;
    // Both cut points must fall between words: the head's last character must end a word, and so
    // must the character of full just before the tail. For example, "Slot 99 of ...Winter
    // Tour.vrn" passes, since the head ends in a space and "Winter" follows a space in full.
    if (EndsAWord(full, head.size() - 1) && EndsAWord(full, full.size() - tail.size() - 1)) return true;
  }
  // No occurrence qualified, which includes a shown text with no "..." at all.
  return false;
}

// Each test opens the editor once per window size through OpenAt, writes texts into the three
// header lines, redraws, then checks the drawn text and the window's pixels.
class StatusFitTest : public EditorFixture {
 protected:
  // Returns false when either open fails, so the caller's ASSERT_TRUE stops that test.
  bool OpenAt(const std::string& size) {
    // The settings must be written before Open so that the editor reads the window size under test
    // when it opens; only the second line differs between calls.
    WriteSettings("normal\n" + size + "\nyes\n");
    // Stops before opening the editor when the first open fails.
    if (!Open()) return false;
    // Keeps the pane for its width, which InkColumns needs to index the window's pixels.
    m_pane = OpenEditor();
    // Also fails when no pane was returned.
    return m_pane != nullptr;
  }

  // The columns of the line's rectangle that hold glyph pixels: the first
  // and one past the last (equal when none).
  std::pair<int, int> InkColumns(const IRECT& line) {
    // One value per pixel, stored row by row, each row m_pane->Width() pixels long.
    const std::vector<uint32_t> pixels = WindowPixels();
    // The row length used to turn (x, y) into an index below.
    const int width = m_pane->Width();
    // The starting values are reversed (l at the right edge, r at the left), so any ink pixel
    // pulls them inward; if nothing is found, l stays at R.
    int l = line.R, r = line.L;
    // Scans only this line's rectangle, from its top row down to but not including its bottom row,
    // so ink in the other lines is not counted.
    for (int y = line.T; y < line.B; ++y)
      for (int x = line.L; x < line.R; ++x) {
        // Multiplies in size_t so the row offset cannot overflow int, and at() throws if the
        // rectangle reaches outside the window.
        const uint32_t p = pixels.at(static_cast<size_t>(y) * static_cast<size_t>(width) + x);
        // Pixels dimmer than kInk in all three upper bytes are background and are skipped.
        if (std::max({(p >> 8) & 0xFF, (p >> 16) & 0xFF, (p >> 24) & 0xFF}) < kInk) continue;
        // Widens the ink span to include this column; r is kept one past the last ink column.
        l = std::min(l, x), r = std::max(r, x + 1);
      }
    // With no ink, r is still L, which is less than l, so max returns {R, R}, an empty span that
    // the caller detects as l == r.
    return {l, std::max(l, r)};
  }

  // Checks the three lines as the window drew them: each text whole
  // (unless a name, which may be cut between words), at a readable size,
  // its ink inside its line.
  void ExpectDrawnWhole(const Message& m) {
    // Runs through the three lines in the order of kLines.
    for (int i = 0; i < 3; ++i) {
      // Failures report the expected text of the line being checked.
      SCOPED_TRACE(m.lines[i]);
      // Looks the line up by its tag; if it is missing or not a FittedCaptionControl, the cast
      // yields null.
      auto* line = dynamic_cast<FittedCaptionControl*>(Plug()->firstControlOf(kLines[i]));
      // An ASSERT here ends the whole check for this message, leaving the remaining lines
      // unchecked.
      ASSERT_NE(line, nullptr);
      // The text the control actually drew after fitting, which may differ from the text that was
      // set.
      const std::string& shown = line->DrawnText();
      // A name line may differ only by a cut between words; every other line, empty ones included,
      // must be drawn exactly as set.
      if (m.name[i] && shown != m.lines[i])
        EXPECT_TRUE(CutBetweenWords(m.lines[i], shown)) << "cut inside a word: " << shown;
      else
        EXPECT_EQ(shown, m.lines[i]);
      // An empty line draws nothing, so the size and ink checks would fail on it and are skipped.
      if (m.lines[i].empty()) continue;
      // Fitting may shrink the text, but never below kLeastTextSize.
      EXPECT_GE(line->DrawnSize(), kLeastTextSize);
      // The ink keeps clear of the line's ends: nothing ran past them.
      const IRECT rect = line->GetRECT();
      // Ink is measured in the pixels of the last redraw, not derived from the text.
      const auto [l, r] = InkColumns(rect);
      // A line with text but no ink ends this message's check, since the column checks below would
      // mean nothing.
      ASSERT_LT(l, r) << "nothing drawn";
      // Strictly greater: at least one column at the left edge stays free of ink, so a glyph cut
      // off at the edge does not pass.
      EXPECT_GT(l, rect.L);
      // r is one past the last ink column, so the ink must end at least two columns before R.
      EXPECT_LT(r, rect.R);
    }
  }

  // Null until OpenAt succeeds, and reset on each later call to OpenAt.
  ViewPane* m_pane = nullptr;
};

// Runs every message in the table at all three window sizes, reopening the editor for each size.
TEST_F(StatusFitTest, EveryMessageShowsWholeInItsLinesAtEachSize) {
  for (const char* size : {"small", "normal", "large"}) {
    SCOPED_TRACE(size);
    // A failed open stops the whole test, since no pane would exist for the pixel checks.
    ASSERT_TRUE(OpenAt(size));
    for (const Message& m : Messages()) {
      SCOPED_TRACE(m.what);
      // All three lines are set, blank ones too, so no text from the previous message is left
      // behind.
      for (int i = 0; i < 3; ++i) Plug()->setDisplayText(kLines[i], m.lines[i]);
      // Redraws so that DrawnText and the window's pixels reflect the texts just set.
      Redraw();
      ExpectDrawnWhole(m);
    }
    // Closes the editor before Close, the reverse of the order OpenAt opened them in, so the next
    // size starts from a fresh open that reads its own settings.
    CloseEditor();
    Close();
  }
}

// A control moved shows its name and value: the longest name and the
// longest value of every parameter at every value of its range (the face
// is of fixed width: the longest text is the widest) show whole.
TEST_F(StatusFitTest, TheLongestControlNameAndValueShowWholeAtEachSize) {
  // The texts are gathered only while the first size is open and reused for the other sizes; the
  // CC line stays empty.
  Message longest{"longest control texts", {"", "", ""}};
  for (const char* size : {"small", "normal", "large"}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(OpenAt(size));
    // Empty only during the first size; after that the gathered texts are reused.
    if (longest.lines[0].empty()) {
      for (int index = 0; index < kNumParams; ++index) {
        const IParam* param = Plug()->GetParam(index);
        // Indices with no parameter are skipped.
        if (!param) continue;
        // The parameter's range, cast to int so it can be stepped through in whole values.
        const int least = static_cast<int>(param->GetMin()), most = static_cast<int>(param->GetMax());
        // Caps the loop at roughly 257 values per parameter: a range of 0 to 127 gives a step of
        // 1, so every value is tried; a range of 0 to 16383 gives a step of 63, so 261 values are
        // tried (0 to 16380), and the maximum itself is skipped.
        const int step = std::max(1, (most - least) / 256);
        for (int v = least; v <= most; v += step) {
          // Makes the editor show this parameter at value v, as it does when a control is moved.
          ControlDisplay::controlDisplay(Plug(), index, v, false);
          // Tick lets the shown texts update before they are read back.
          Tick();
          for (int i = 0; i < 2; ++i) {
            const std::string text = DisplayText(kLines[i]);
            // A longer text replaces the kept one only when it has strictly more characters, so on
            // a tie the first one found stays.
            if (text.size() > longest.lines[i].size()) longest.lines[i] = text;
          }
        }
      }
      // Fails if no parameter produced a name, so the check below cannot pass with nothing drawn.
      ASSERT_FALSE(longest.lines[0].empty());
    }
    // The gathered texts are drawn like a message, with the third line left blank.
    for (int i = 0; i < 3; ++i) Plug()->setDisplayText(kLines[i], longest.lines[i]);
    Redraw();
    // The line flags stay all false, so the longest name and value must be drawn exactly as they
    // are.
    ExpectDrawnWhole(longest);
    CloseEditor();
    // Closing after each size lets the next OpenAt write its own settings before opening again.
    Close();
  }
}

}  // namespace
