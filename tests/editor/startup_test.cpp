// The editor's start-up: the log it writes, the parameters and layers it
// leaves, the settings file it reads and rewrites, the bank lists and their
// long names, the data folder, the display lines from any thread, and the
// teardown with a job still running. Descriptions that lack layers and
// controls, or are empty or cut short, start an editor all the same.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "src/MIDIMessageManager.h"
#include "src/PatchLibrarian.h"
#include "src/ProgressIndicator.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/pipe_watchdog.h"

namespace {

// A description holding every layer that start-up looks up by name, the
// display lines, and the controls start-up sets.
const char kFullDescription[] = R"(<uiconfig>
  <valueLists><list name="sizes"><value>small</value><value>normal</value><value>large</value></list></valueLists>
  <background imageId="BG_ID_PLAIN" position="0,0"/>
  <display name="Status" paramId="kControlDisplayName" bounds="10,10,300,12" displaySize="9"/>
  <display name="Value" paramId="kControlDisplayValue" bounds="10,30,300,12" displaySize="9"/>
  <display name="CC" paramId="kControlDisplayCC" bounds="10,50,300,12" displaySize="9"/>
  <layer name="root" id="1">
    <radio name="Tab" paramId="kMainTab" imageId="BUTTON_BLUE_ID" position="130,140" buttons="4"/>
    <autooff name="Random" paramId="kRandomize" imageId="BUTTON_GREY_ID" position="50,60"/>
    <multiFx type="Knob" name="Channel" paramId="kGlobalMidiChannel" imageId="KNOB_ID21" position="70,80" valueBounds="5,0,16,1"/>
    <dropMenu type="dropSelection" name="Size" paramId="kUserInterfaceSize" bounds="90,100,40,12" valueBounds="1,0,3" valueList="sizes"/>
    <multiFx type="Switch" name="Local" paramId="kGlobalLocalControl" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
    <multiFx type="Switch" name="Override" paramId="kOverrideTempo" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
  </layer>
  <layer name="multiModeMixer" id="2">
    <layer name="mixerAll" id="-1"/>
    <layer name="mixerOne" id="3"/>
  </layer>
  <layer name="patchLibrarian" id="4"/>
  <layer name="envelopes" id="5"/>
  <layer name="arpeggiator" id="6"/>
  <layer name="arpTempoKnob" id="7"/>
  <layer name="arpTempoSync" id="8"/>
  <layer name="syncIndicator" id="9"/>
  <layer name="crossModIndicator" id="10"/>
  <layer name="saveChangesLayer" id="11"/>
  <layer name="discardChangesLayerRight" id="12"/>
  <layer name="aboutWindow" id="13"/>
  <layer name="firstRunNotification" id="14"/>
  <layer name="categoryLimit" id="15"/>
  <layer name="patchRename" id="16"/>
  <layer name="miniMixer" id="17"/>
  <layer name="searchField" id="18"/>
  <layer name="midiFilterSettings" id="19">
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWCCPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWPCPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWNotePassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWPPPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWPAPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWCAPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDAWSEPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWCCPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWPCPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWNotePassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWPPPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWPAPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWCAPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterHWSEPassThrough" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterTrackIncomingMIDI" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterDirectToHardware" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="0"/>
    <multiFx type="Switch" name="f" paramId="kMIDIFilterToDAWBuffer" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
    <multiFx type="Switch" name="f" paramId="kSendMIDIClockPointer" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
    <multiFx type="Switch" name="f" paramId="kSendMIDIClockInfo" imageId="BTN_CHECKBOX_ID" position="1,1" valueBounds="1"/>
  </layer>
</uiconfig>)";
// The sysex description paired with kFullDescription in these tests: one list entry that holds a
// single value.
const char kSysExDescription[] = "<sysexlist><sysex><values><value>7F</value></values></sysex></sysexlist>";

// The lines start-up itself writes, in their order.
const std::vector<std::string> kStartupLines = {
    "INITIALIZATION STARTED!",
    "Data folder located at ",  // followed by the folder
    "PATCH MANAGER INITIALIZED...",
    "PATCH LIBRARIAN INITIALIZED...",
    "PATCH LIBRARIAN COMPLETED LOADING SINGLES...",
    "STARTING USER INTERFACE CONFIGURATION...",
    "USER INTERFACE CONFIGURATION COMPLETED... BUILDING UI",
    "Layers attached...",
    "Control set 1 attached",
    "Librarian menus attached",
    "Control set 2 attached... Resetting",
    "Plug-in is ready to load!",
};

// Adds two readers of the log on top of EditorFixture's LogLines: one keeps only start-up's own
// lines in order, the other asks whether one whole line is present.
class StartupTest : public EditorFixture {
 protected:
  // The log's lines that start-up itself writes (the data folder cut off).
  std::vector<std::string> StartupLines() const {
    std::vector<std::string> lines;
    for (std::string line : LogLines()) {
      // The data-folder line carries a path that changes from run to run, so it is cut back to its
      // fixed prefix to match the entry in kStartupLines.
      if (line.rfind("Data folder located at ", 0) == 0) line = "Data folder located at ";
      // Lines not listed in kStartupLines, such as SETTINGS or INITIALIZATION notes, are skipped.
      // A listed line written twice stays twice, so the comparison with kStartupLines would then
      // fail.
      if (std::find(kStartupLines.begin(), kStartupLines.end(), line) != kStartupLines.end())
        lines.push_back(line);
    }
    return lines;
  }
  // Matches a whole line exactly, not a part of one.
  bool Logged(const std::string& text) const {
    for (const std::string& line : LogLines())
      if (line == text) return true;
    return false;
  }
};

// ---- The log --------------------------------------------------------------------

TEST_F(StartupTest, WithALogFileStartUpEmptiesItAndWritesItsLinesInOrder) {
  // A line from an earlier run is put in the log first. Because the front line must then be
  // "INITIALIZATION STARTED!", start-up has to empty the file, not add to it.
  WriteFile(LogPath(), "a line of the last run\n");
  Open();
  const std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "INITIALIZATION STARTED!");
  EXPECT_EQ(StartupLines(), kStartupLines);
  // The folder is written with one trailing slash after DataFolder().
  EXPECT_TRUE(Logged("Data folder located at " + DataFolder().string() + "/"));
}

// Only an existing log file turns logging on: without one, logIsOn() is false and closing creates
// none.
TEST_F(StartupTest, WithoutALogFileNoneIsWritten) {
  Open();
  EXPECT_FALSE(Plug()->logIsOn());
  Close();
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

// ---- Parameters, flags and layers after start-up ---------------------------------

TEST_F(StartupTest, StartUpLeavesTheEditorOnTheMainTabWithItsFiltersAndFlags) {
  // Uses the full description so that every layer and control start-up looks up by name exists.
  UseDescriptions(kFullDescription, kSysExDescription);
  VivivI* plug = Open();
  EXPECT_TRUE(inside(plug).flags.pluginReady);
  EXPECT_EQ(plug->NParams(), kNumParams);
  EXPECT_EQ(plug->NAutomatedParams(), 0);
  EXPECT_EQ(Value(kGlobalMidiChannel), 1.0);
  EXPECT_EQ(Value(kMainTab), 2.0);
  // Each switch below is expected at the opposite of the valueBounds that kFullDescription gives
  // it, for example 1 here against valueBounds="0".
  EXPECT_EQ(Value(kOverrideTempo), 1.0);
  EXPECT_EQ(Value(kLibSyncTimer), 0.0);
  const struct {
    int param;
    double value;
  } kFilters[] = {
      {kMIDIFilterDAWCCPassThrough, 1},  {kMIDIFilterDAWPCPassThrough, 0}, {kMIDIFilterDAWNotePassThrough, 1},
      {kMIDIFilterDAWPPPassThrough, 1},  {kMIDIFilterDAWPAPassThrough, 1}, {kMIDIFilterDAWCAPassThrough, 1},
      {kMIDIFilterDAWSEPassThrough, 0},  {kMIDIFilterHWCCPassThrough, 1},  {kMIDIFilterHWPCPassThrough, 0},
      {kMIDIFilterHWNotePassThrough, 1}, {kMIDIFilterHWPPPassThrough, 1},  {kMIDIFilterHWPAPassThrough, 1},
      {kMIDIFilterHWCAPassThrough, 1},   {kMIDIFilterHWSEPassThrough, 1},  {kMIDIFilterTrackIncomingMIDI, 1},
      {kMIDIFilterDirectToHardware, 1},  {kMIDIFilterToDAWBuffer, 0},      {kSendMIDIClockPointer, 0},
      {kSendMIDIClockInfo, 0},
  };
  // filterControls is indexed by each parameter's distance from kMIDIFilterDAWCCPassThrough, so
  // kMIDIFilterDAWCCPassThrough itself lands at 0.
  for (const auto& f : kFilters) {
    EXPECT_EQ(Value(f.param), f.value) << "parameter " << f.param;
    ASSERT_NE(inside(plug).filterControls[f.param - kMIDIFilterDAWCCPassThrough], nullptr);
  }
  // A filter is on where its pass-through is off: host PC and SysEx, device PC.
  const bool hostOn[] = {false, true, false, false, false, false, true};
  const bool deviceOn[] = {false, true, false, false, false, false, false};
  for (int kind = 0; kind < kNumMidiFilterKinds; ++kind) {
    EXPECT_EQ(inside(plug).flags.hostFilter[kind].load(), hostOn[kind]) << "host kind " << kind;
    EXPECT_EQ(inside(plug).flags.deviceFilter[kind].load(), deviceOn[kind]) << "device kind " << kind;
  }
  // These flags agree with the switches checked above: track incoming MIDI at 1, and both clock
  // sends at 0.
  EXPECT_TRUE(inside(plug).flags.trackIncomingMidi);
  EXPECT_FALSE(inside(plug).flags.routeMidiThroughAudioThread);
  EXPECT_FALSE(inside(plug).flags.sendClockPointer);
  EXPECT_FALSE(inside(plug).flags.sendClockInfo);
  EXPECT_TRUE(inside(plug).flags.localControl);  // kGlobalLocalControl is on
  EXPECT_FALSE(inside(plug).flags.midiOutputOpen);
  EXPECT_FALSE(inside(plug).flags.librarianMode);

  // The layers.
  ASSERT_NE(inside(plug).rootLayer, nullptr);
  EXPECT_TRUE(inside(plug).rootLayer->visible);
  ASSERT_NE(inside(plug).multiModeMixerLayer, nullptr);
  // The mixer starts on zone -1, the id the description gives mixerAll. Of its two sub-layers, the
  // first one shows and the second stays hidden.
  EXPECT_EQ(inside(plug).multiModeMixerLayer->zoneId, -1);
  EXPECT_TRUE(inside(plug).multiModeMixerLayer->subLayers.Get(0)->visible);
  EXPECT_FALSE(inside(plug).multiModeMixerLayer->subLayers.Get(1)->visible);
  // Every layer start-up must leave hidden. On failure the layer's name is printed.
  for (ControlLayer* hidden : {inside(plug).syncIndicatorLayer, inside(plug).firstRunLayer,
                               plug->patchRenameLayer, inside(plug).searchFieldLayer,
                               inside(plug).midiFilterSettingsLayer, inside(plug).categoryLimitLayer}) {
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->visible) << hidden->name;
  }
  // The randomiser waits for the tab switch; the display lines are found.
  ASSERT_NE(inside(plug).randomizeControl, nullptr);
  EXPECT_NE(inside(plug).statusLineControl, nullptr);
  EXPECT_NE(inside(plug).valueLineControl, nullptr);
  EXPECT_NE(inside(plug).ccLineControl, nullptr);

  // The progress overlay: hidden, on the last layer, with its two buttons.
  ASSERT_NE(inside(plug).progressLayer, nullptr);
  // The progress layer must be the GUI's last layer, index NLayers() - 1.
  IGraphics* gui = plug->GetGUI();
  EXPECT_EQ(gui->GetLayer(gui->NLayers() - 1), inside(plug).progressLayer);
  EXPECT_FALSE(inside(plug).progressLayer->visible);
  EXPECT_EQ(inside(plug).progressLayer->name, "PROGRESS");
  EXPECT_NE(inside(plug).progressIndicator, nullptr);
  EXPECT_NE(inside(plug).cancelButtons[0], nullptr);
  EXPECT_NE(inside(plug).cancelButtons[1], nullptr);
  EXPECT_NE(inside(plug).midiManager, nullptr);
}

// kMenus follows the order of the librarian menu indexes. Two entries share the name
// "RightPatchPopupMenu", which is why the lookup by name at the end of this test cannot tell them
// apart.
TEST_F(StartupTest, TheLibrarianMenuLayersAreAttachedWithTheirIdsAndNames) {
  VivivI* plug = Open();
  const struct {
    int id;
    const char* name;
  } kMenus[kNumLibrarianMenus] = {{70, "LeftPatchPopupMenu"},   {71, "RightPatchPopupMenu"},
                                  {74, "BANKEDITMENU"},         {75, "RightPatchPopupMenu"},
                                  {76, "PROGRAMNUMBERMENU"},    {77, "BANKNUMBERMENUPROGRAMS"},
                                  {78, "RightSearchPopupMenu"}, {80, "PROGBANKNAMEMENUPROGRAMS"}};
  IGraphics* gui = plug->GetGUI();
  for (int menu = 0; menu < kNumLibrarianMenus; ++menu) {
    ControlLayer* layer = inside(plug).librarianMenuLayers[menu];
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->id, kMenus[menu].id);
    EXPECT_EQ(layer->name, kMenus[menu].name);
    // The header's number menus are open on the first page; the rest wait
    // for the librarian page.
    EXPECT_EQ(layer->visible.Load(), menu == kMenuProgramNumber || menu == kMenuBankNumber) << layer->name;
    bool attached = false;
    // Scans every GUI layer, so a menu layer that is built but never attached fails this check.
    for (int i = 0; i < gui->NLayers(); ++i) attached = attached || gui->GetLayer(i) == layer;
    EXPECT_TRUE(attached) << layer->name;
    // The menu alone in its layer, on its rectangle at the GUI scale.
    ASSERT_NE(inside(plug).librarianMenus[menu], nullptr);
    // Each menu layer holds exactly one control, the menu. The menu carries -1 where a parameter
    // index would be.
    ASSERT_EQ(layer->controls.GetSize(), 1);
    EXPECT_EQ(layer->controls.Get(0), inside(plug).librarianMenus[menu]);
    EXPECT_EQ(inside(plug).librarianMenus[menu]->ParamIdx(), -1);
  }
  // The category menu's layer shares its name but is not found by it.
  EXPECT_NE(plug->layerNamed("RightPatchPopupMenu"), inside(plug).librarianMenuLayers[kMenuRightCategory]);
}

// ---- The settings file ------------------------------------------------------------

struct SettingsCase {
  const char* why;
  const char* file;  // null: no settings file
  // 0 for the default scheme; 1 only when the first line reads exactly "black" once trailing
  // blanks are removed.
  int colour;
  // small gives 0.75, large gives 1.25, and anything else gives 1.0.
  double scale;
  // The 1500 x 667 window times the scale, truncated: 667 x 0.75 = 500.25 gives 500, and 667 x
  // 1.25 = 833.75 gives 833.
  int width, height;
  // True only where the third line is "no". "No", "yes", a missing line or a missing file all
  // leave the notice hidden.
  bool firstRunShown;
  double interfaceSize;  // 1 is also the value the description starts with
  IRECT leftMenu;        // the upper bank menu's rectangle
};

// Lets gtest print a case by its why, not as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.why; }

class SettingsTest : public StartupTest, public ::testing::WithParamInterface<SettingsCase> {};

// Every rectangle is 1016,132,1304,154 times the scale, truncated. At 0.75 the bottom is 154 x
// 0.75 = 115.5, giving 115; at 1.25 it is 192.5, giving 192. " small" keeps its leading blank, so
// it is no size and the scale stays 1.0.
const SettingsCase kSettingsCases[] = {
    {"black, small, no with CRLF", "black\r\nsmall\r\nno\r\n", 1, 0.75, 1125, 500, true, 0,
     IRECT(762, 99, 978, 115)},
    {"a leading blank is kept", "normal\n small\nno\n", 0, 1.0, 1500, 667, true, 1,
     IRECT(1016, 132, 1304, 154)},
    {"one line sets the colour only", "black", 1, 1.0, 1500, 667, false, 1, IRECT(1016, 132, 1304, 154)},
    {"no settings file", nullptr, 0, 1.0, 1500, 667, false, 1, IRECT(1016, 132, 1304, 154)},
    {"large, first run over", "normal\nlarge\nyes\n\n\n", 0, 1.25, 1875, 833, false, 2,
     IRECT(1270, 165, 1630, 192)},
    {"comparisons keep the case", "Black\nSmall\nNo\n", 0, 1.0, 1500, 667, false, 1,
     IRECT(1016, 132, 1304, 154)},
    {"trailing tabs and blanks go", "black \t\nsmall\t\nno  \n", 1, 0.75, 1125, 500, true, 0,
     IRECT(762, 99, 978, 115)},
};

INSTANTIATE_TEST_SUITE_P(Files, SettingsTest, ::testing::ValuesIn(kSettingsCases));

TEST_P(SettingsTest, TheSettingsFileGivesColourScaleWindowAndFirstRun) {
  const SettingsCase& c = GetParam();
  SCOPED_TRACE(c.why);
  // A null file writes no settings file, so start-up works with its defaults.
  if (c.file) WriteSettings(c.file);
  UseDescriptions(kFullDescription, kSysExDescription);
  VivivI* plug = Open();
  EXPECT_EQ(inside(plug).colourScheme, c.colour);
  EXPECT_EQ(inside(plug).guiScale, c.scale);
  EXPECT_EQ(plug->GetGUI()->Width(), c.width);
  EXPECT_EQ(plug->GetGUI()->Height(), c.height);
  ASSERT_NE(inside(plug).firstRunLayer, nullptr);
  EXPECT_EQ(inside(plug).firstRunLayer->visible, c.firstRunShown);
  EXPECT_EQ(Value(kUserInterfaceSize), c.interfaceSize);
  // The processing overlay covers the whole window and takes every click in it.
  ASSERT_NE(inside(plug).progressIndicator, nullptr);
  // The overlay's rectangle must equal the scaled window, from the origin to width x height.
  const IRECT& overlay = inside(plug).progressIndicator->GetRECT();
  EXPECT_EQ(overlay.L, 0);
  EXPECT_EQ(overlay.T, 0);
  EXPECT_EQ(overlay.R, c.width);
  EXPECT_EQ(overlay.B, c.height);
  const IRECT& r = inside(plug).librarianMenuRects[kMenuLeftPatch];
  EXPECT_EQ(r.L, c.leftMenu.L);
  EXPECT_EQ(r.T, c.leftMenu.T);
  EXPECT_EQ(r.R, c.leftMenu.R);
  EXPECT_EQ(r.B, c.leftMenu.B);
}

// kMenuProgBankName at 0.75 gives bottom 25 from 34 x 0.75 = 25.5. kMenuBankEdit at 1.25 has left
// 1270, the same as kMenuLeftPatch at that scale, and bottom 147 from 118 x 1.25 = 147.5. Both
// fractions are truncated. An index past either end gives an empty rectangle.
TEST(LibrarianMenuRectTest, EachRectangleIsScaledAndTruncatedCoordinateByCoordinate) {
  // 34 x 0.75 = 25.5, 118 x 1.25 = 147.5.
  const IRECT small = VivivI::librarianMenuRect(kMenuProgBankName, 0.75);
  EXPECT_EQ(small.L, 135);
  EXPECT_EQ(small.T, 9);
  EXPECT_EQ(small.R, 162);
  EXPECT_EQ(small.B, 25);
  const IRECT large = VivivI::librarianMenuRect(kMenuBankEdit, 1.25);
  EXPECT_EQ(large.L, 1270);
  EXPECT_EQ(large.B, 147);
  EXPECT_TRUE(VivivI::librarianMenuRect(kNumLibrarianMenus, 1.0).Empty());
  EXPECT_TRUE(VivivI::librarianMenuRect(-1, 1.0).Empty());
}

// The whole file is read, however large; each line that holds no setting is
// dropped with a log line that says what it was, and a rewrite keeps only
// the user's valid settings (an empty line is written as the setting in
// effect).
TEST_F(StartupTest, ASettingsFileIsReadWholeAndWhatIsNoSettingIsDroppedWithALogLine) {
  // The explicit length of 12 keeps the NUL byte inside the first line. Built from a plain
  // literal, the string would end at that byte.
  const std::string garbage = std::string("\x01\xFE\x7F\0zz\n\x1B[2J\n", 12) + "maybe\n\x02\n\x03\x04\n";
  // In the case of other scripts, the literal is split after "\x9F" because a hex escape takes
  // every hex digit that follows it, so "e" would be swallowed. The rewritten file joins the five
  // lines with "\n" and adds none at the end; lines left empty are written as the setting in
  // effect, as in "normal\nnormal\nyes\n\n".
  const struct {
    const char* why;
    std::string file;
    // The five lines kept after the file is read, the two spares included. A dropped line is kept
    // as "".
    std::array<std::string, 5> lines;
    std::vector<std::string> logged;  // after "SETTINGS: <file>: "
    const char* rewritten;
  } kCases[] = {
      {"bytes of no text",
       garbage,
       {},
       {"line 1 \"\\x01\\xFE\\x7F\\x00zz\" is no colour scheme; dropped",
        "line 2 \"\\x1B[2J\" is no size; dropped", "line 3 \"maybe\" is no first-run state; dropped",
        "line 4 \"\\x02\" is no spare line; dropped", "line 5 \"\\x03\\x04\" is no spare line; dropped"},
       "normal\nnormal\nyes\n\n"},
      {"a line of a megabyte",
       "black\nsmall\nno\n" + std::string(1 << 20, 'x'),
       {"black", "small", "no", "", ""},
       {"line 4 \"" + std::string(32, 'x') + "...\" (1048576 bytes) is no spare line; dropped"},
       "black\nsmall\nno\n\n"},
      {"the settings lie past the first 4 KB",
       "black" + std::string(8192, ' ') + "\nlarge\nno\nfour\nfive\n",
       {"black", "large", "no", "four", "five"},
       {},
       "black\nlarge\nno\nfour\nfive"},
      {"lines beyond the fifth",
       "normal\nlarge\nyes\n\n\nsix\n\n  \nseven 7\n",
       {"normal", "large", "yes", "", ""},
       {"2 lines beyond the fifth (16 bytes); dropped"},
       "normal\nlarge\nyes\n\n"},
      {"spare lines of high bytes that are no text",
       "black\nsmall\nno\n\xC3\xA9\xFF\xB7\xE2\x82\n\xC2\x85 next line\n",
       {"black", "small", "no", "", ""},
       {"line 4 \"\\xC3\\xA9\\xFF\\xB7\\xE2\\x82\" is no spare line; dropped",
        "line 5 \"\\xC2\\x85 next line\" is no spare line; dropped"},
       "black\nsmall\nno\n\n"},
      {"spare lines of a long form or a surrogate half",
       "black\nsmall\nno\n\xC0\xAF\n\xED\xA0\x80\n",
       {"black", "small", "no", "", ""},
       {"line 4 \"\\xC0\\xAF\" is no spare line; dropped",
        "line 5 \"\\xED\\xA0\\x80\" is no spare line; dropped"},
       "black\nsmall\nno\n\n"},
      {"spare lines of text in other scripts, with a tab",
       "black\nsmall\nno\nGr\xC3\xBC\xC3\x9F"
       "e\tnotes\n\xE3\x83\x8E\xE3\x83\xBC\xE3\x83\x88 \xF0\x9F\x8E\xB9",
       {"black", "small", "no",
        "Gr\xC3\xBC\xC3\x9F"
        "e\tnotes",
        "\xE3\x83\x8E\xE3\x83\xBC\xE3\x83\x88 \xF0\x9F\x8E\xB9"},
       {},
       "black\nsmall\nno\nGr\xC3\xBC\xC3\x9F"
       "e\tnotes\n\xE3\x83\x8E\xE3\x83\xBC\xE3\x83\x88 \xF0\x9F\x8E\xB9"},
      {"a valid file",
       "black\nsmall\nno\nspare four\nspare five",
       {"black", "small", "no", "spare four", "spare five"},
       {},
       "black\nsmall\nno\nspare four\nspare five"},
  };
  // In the megabyte case only the first 32 bytes are quoted, followed by the size of 1048576. In
  // the case past the fifth line, the 16 bytes are everything after the fifth newline, "six\n\n
  // \nseven 7\n", while only the 2 lines that are not blank are counted.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Settings problems are only logged when a log file exists, so one is written before each
    // open.
    WriteLogFile();
    WriteSettings(c.file);
    VivivI* plug = Open();
    EXPECT_EQ(inside(plug).settingsLines, c.lines);
    std::vector<std::string> logged;
    // Each settings log line names the file's full path, so the prefix is built from
    // SettingsPath().
    const std::string prefix = "SETTINGS: " + SettingsPath().string() + ": ";
    for (const std::string& line : LogLines())
      if (line.rfind(prefix, 0) == 0) logged.push_back(line.substr(prefix.size()));
    EXPECT_EQ(logged, c.logged);
    ASSERT_TRUE(plug->writeSettingsFile());
    EXPECT_EQ(ReadFile(SettingsPath()), c.rewritten);
    // Closing before the next case lets every case start a fresh editor on its own file.
    Close();
  }
}

// A rewrite changes only the line that was changed in memory; both spare lines are written back as
// read.
TEST_F(StartupTest, RewritingTheSettingsKeepsAllFiveLines) {
  WriteSettings("black\nsmall\nno\nspare four\nspare five\n");
  VivivI* plug = Open();
  EXPECT_EQ(inside(plug).settingsLines[3], "spare four");
  EXPECT_EQ(inside(plug).settingsLines[4], "spare five");
  inside(plug).settingsLines[2] = "yes";
  ASSERT_TRUE(plug->writeSettingsFile());
  EXPECT_EQ(ReadFile(SettingsPath()), "black\nsmall\nyes\nspare four\nspare five");
}

// A pipe under the settings file's name is never read as one: start-up keeps
// the defaults without waiting for a writer, and a size change writes
// nothing without waiting for a reader.
TEST_F(StartupTest, ASettingsFileThatIsAPipeIsNotReadAndNeverWaitedOn) {
  // mkfifo puts a named pipe where the settings file would be. By POSIX, opening a pipe for
  // reading or writing without O_NONBLOCK blocks until the other end opens.
  ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
  // The watchdog is created before start-up reads the settings and checked after the write, so
  // both fall under it.
  PipeWatchdog watchdog(SettingsPath().string());
  VivivI* plug = Open();
  EXPECT_EQ(inside(plug).guiScale, 1.0);
  EXPECT_EQ(inside(plug).colourScheme, 0);
  EXPECT_FALSE(plug->settingsFileReadable());
  inside(plug).settingsLines[1] = "large";
  EXPECT_FALSE(plug->writeSettingsFile());
  EXPECT_FALSE(watchdog.Fired());
  // lstat does not follow links, so the check sees the entry itself and confirms the pipe was not
  // replaced by a regular file.
  struct stat info {};
  ASSERT_EQ(::lstat(SettingsPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe stays";
}

// writeSettingsFile only rewrites an existing file: with none, it returns false and creates
// nothing.
TEST_F(StartupTest, WithoutASettingsFileNoneIsWritten) {
  VivivI* plug = Open();
  inside(plug).settingsLines[1] = "large";
  EXPECT_FALSE(plug->writeSettingsFile());
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

// ---- Bank lists and long names -----------------------------------------------------

// A list entry holds 55 bytes: a longer name is shortened between its words
// around "...", else around the middle, from its own characters only and
// never through a character of two bytes.
TEST(ShortBankNameTest, LongNamesAreShortenedFromTheirOwnCharactersWithinAnEntry) {
  // One character stored in two bytes; accents becomes 30 such characters, 60 bytes.
  const std::string e2 = "\xC3\xA9";  // two bytes
  std::string accents;
  for (int i = 0; i < 30; ++i) accents += e2;
  // The worded name is 56 bytes. "and " is the first of the shortest words nearest the start and
  // is replaced by "...", giving 55. The one-word name keeps 20 + 3 + 32 = 55 bytes. The accented
  // name shows 11 + 8 + 3 + 30 = 52 bytes, since both cuts stop on character edges.
  const struct {
    const char* why;
    std::string name, shown;
  } kCases[] = {
      {"55 bytes stay", std::string(51, 'a') + ".SYX", std::string(51, 'a') + ".SYX"},
      {"a name of words loses the shortest word nearest its start",
       "Strings and pads from the old studio computer backup.syx",
       "Strings ...pads from the old studio computer backup.syx"},
      {"a name of one word loses its middle", std::string(60, 'N'),
       std::string(20, 'N') + "..." + std::string(32, 'N')},
      {"a cut through a character moves to its edge", std::string(11, 'x') + accents,
       std::string(11, 'x') + accents.substr(0, 8) + "..." + accents.substr(0, 30)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string shown = VivivI::shortBankName(c.name);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), 55u);
    // The result never contains a tilde.
    EXPECT_EQ(shown.find('~'), std::string::npos);
  }
}

TEST_F(StartupTest, TheBankListsNameEveryBankAndShortenLongNames) {
  // "e" x 51 plus ".syx" fills the 55 bytes exactly and is kept. "l" x 52 plus ".SYX" is 56 bytes
  // and is cut to 20 + "..." + 32, the last 32 being 28 "l"s and ".SYX".
  const std::string exact(51, 'e'), longer(52, 'l');
  WriteBank("A Bank.vrn");
  WriteBank(exact + ".syx");   // 55 characters
  WriteBank(longer + ".SYX");  // 56 characters
  WriteLogFile();
  VivivI* plug = Open();
  const std::vector<PatchFile*>& banks = inside(plug).patchLibrarian->fileBanks;
  ASSERT_EQ(banks.size(), 3u);
  // Both lists get the same three texts, and their maximum is the number of banks minus one.
  for (int list : {kPatchSelectionListUpper, kPatchSelectionListLower}) {
    const IParam* param = plug->GetParam(list);
    ASSERT_EQ(param->GetNDisplayTexts(), 3);
    EXPECT_EQ(param->GetMax(), 2.0);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(param->GetDisplayTextAtIdx(i), VivivI::shortBankName(banks[i]->fileName)) << i;
  }
  // Both first names come from bank 0 shortened, and both bank names come from bank 0's folder.
  EXPECT_EQ(plug->upperFirstName, VivivI::shortBankName(banks[0]->fileName));
  EXPECT_EQ(plug->lowerFirstName, plug->upperFirstName);
  EXPECT_EQ(plug->upperBankName, banks[0]->folderName);
  EXPECT_EQ(plug->lowerBankName, banks[0]->folderName);
  const std::string shortened = std::string(20, 'l') + "..." + std::string(28, 'l') + ".SYX";
  EXPECT_TRUE(Logged("PATCH LIBRARIAN: Filename " + longer + ".SYX RENAMED TO " + shortened +
                     " Because the filename was too long to fit in plug-in display!"));
  // A name that fits is never reported as renamed.
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("RENAMED TO " + exact), std::string::npos);
}

// With no banks both lists have no texts and keep the range 0 to 1.
TEST_F(StartupTest, AnEmptyLibraryLeavesBothListsWithoutTexts) {
  VivivI* plug = Open();
  for (int list : {kPatchSelectionListUpper, kPatchSelectionListLower}) {
    const IParam* param = plug->GetParam(list);
    EXPECT_EQ(param->GetNDisplayTexts(), 0);
    EXPECT_EQ(param->GetMin(), 0.0);
    EXPECT_EQ(param->GetMax(), 1.0);
  }
  EXPECT_EQ(plug->upperFirstName, "");
  EXPECT_EQ(plug->lowerFirstName, "");
  EXPECT_EQ(plug->upperBankName, "");
  EXPECT_EQ(plug->lowerBankName, "");
}

// ---- The data folder and the small texts -------------------------------------------

TEST(DataFolderTest, TheDataFolderComesFromTheEnvironment) {
  const struct {
    const char* why;
    const char* own;
    const char* xdg;
    const char* home;
    std::string folder;
  } kCases[] = {
      {"the editor's own variable", "/srv/vivivi", "/xdg", "/home/u", "/srv/vivivi/"},
      {"its own variable with a slash", "/srv/vivivi/", nullptr, "/home/u", "/srv/vivivi/"},
      {"the data home", nullptr, "/xdg", "/home/u", "/xdg/Harrow Creek Sound/Tarnwel VivivI Editor/"},
      {"a relative data home is ignored", nullptr, "rel", "/home/u",
       "/home/u/.local/share/Harrow Creek Sound/Tarnwel VivivI Editor/"},
      {"the home folder", "", nullptr, "/home/u",
       "/home/u/.local/share/Harrow Creek Sound/Tarnwel VivivI Editor/"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Each case sets or unsets all three variables, so none left by an earlier case decides the
    // result. A null removes the variable; "" sets it to empty, which then counts as not given, as
    // the case of the home folder shows.
    for (const auto& [name, value] :
         {std::pair{"VIVIVI_DATA_DIR", c.own}, std::pair{"XDG_DATA_HOME", c.xdg}, std::pair{"HOME", c.home}})
      value ? setenv(name, value, 1) : unsetenv(name);
    // The editor's own variable wins and gets one trailing slash. XDG_DATA_HOME is used only when
    // it is absolute; otherwise the folder falls back to HOME/.local/share.
    EXPECT_EQ(VivivI::getDataFolder(), c.folder);
  }
}

TEST_F(StartupTest, PathsAndTextsBuiltOnTheDataFolder) {
  VivivI* plug = Open();
  const std::string folder = DataFolder().string() + "/";
  EXPECT_EQ(plug->dataFolderPath(), folder);
  EXPECT_EQ(plug->getPatchesFolderStr(), folder + "Patches");
  // The folder's length plus 7, the length of "Patches".
  EXPECT_EQ(plug->getPatchesFolderLength(), static_cast<int>(folder.size() + 7));
  EXPECT_EQ(plug->logPath(), folder + "VivivI Editor LOG.txt");
  EXPECT_EQ(inside(plug).settingsFilePath, folder + "VivivI Editor UI.txt");
  // The first argument counts from 0, while the text counts from 1: 0 gives "Timbre 1" and 3 gives
  // "Timbre 4".
  EXPECT_STREQ(plug->getPanelString(0, "Osc"), "Timbre 1 Osc");
  EXPECT_STREQ(plug->getPanelString(3, "Arp"), "Timbre 4 Arp");
}

TEST(HelpTopicTest, ThreePagesOfTheMakersSiteAndNothingElse) {
  std::set<std::string> pages;
  // Topics 0 to 2 must give three different https addresses, and any other topic an empty string.
  for (int topic = 0; topic < 3; ++topic) {
    const std::string url = VivivI::helpTopicURL(topic);
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    pages.insert(url);
  }
  EXPECT_EQ(pages.size(), 3u);
  for (int topic : {-1, 3, 100}) EXPECT_EQ(VivivI::helpTopicURL(topic), "") << topic;
}

// ---- Display lines from any thread -----------------------------------------------

TEST_F(StartupTest, DisplayTextsFromAnotherThreadReachTheLineAtTheNextTickInOrder) {
  UseDescriptions(kFullDescription, kSysExDescription);
  VivivI* plug = Open();
  // On the GUI thread the text reaches the line at once.
  plug->setDisplayText(kControlDisplayName, "on the GUI thread");
  EXPECT_EQ(DisplayText(kControlDisplayName), "on the GUI thread");

  // Texts set from another thread wait for the next tick. Only the last text per line is shown:
  // "first" is overwritten before it is ever displayed.
  std::thread worker([plug] {
    plug->setDisplayText(kControlDisplayName, "first");
    plug->setDisplayText(kControlDisplayName, "CONNECTION TIMED OUT!");
    plug->setDisplayText(kControlDisplayValue, "value");
  });
  worker.join();
  EXPECT_EQ(DisplayText(kControlDisplayName), "on the GUI thread");  // not before the GUI's tick
  Tick();
  EXPECT_EQ(DisplayText(kControlDisplayName), "CONNECTION TIMED OUT!");
  EXPECT_EQ(DisplayText(kControlDisplayValue), "value");

  // A text written on the GUI thread later wins over one still waiting.
  std::thread late([plug] { plug->setDisplayText(kControlDisplayCC, "older"); });
  late.join();
  plug->setDisplayText(kControlDisplayCC, "newer");
  Tick();
  EXPECT_EQ(DisplayText(kControlDisplayCC), "newer");

  // A parameter without a display does nothing.
  plug->setDisplayText(kFilterCutoff, "nowhere");
  plug->setDisplayText(-5, "nowhere");
}

// ---- Descriptions that lack what start-up looks for --------------------------------

struct DescriptionCase {
  const char* why;
  // A null means no file at all, while "" writes an empty one.
  const char* uiconfig;  // null: no file
  const char* sysex;
};

void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.why; }

class DescriptionTest : public StartupTest, public ::testing::WithParamInterface<DescriptionCase> {};

// No case holds a display control bound to kControlDisplayName, which is why statusLineControl
// stays null in all of them.
const DescriptionCase kDescriptionCases[] = {
    {"no description files", nullptr, nullptr},
    {"empty descriptions", "", ""},
    {"a description cut short", "<uiconfig><layer name=\"root\" id=\"1\"><display paramId=\"kControlDisp",
     "<sys"},
    {"a root and nothing else", "<uiconfig/>", "<sysexlist/>"},
    {"layers of the right names holding nothing",
     "<uiconfig><layer name=\"root\"/><layer name=\"multiModeMixer\"/><layer name=\"firstRunNotification\"/>"
     "<layer name=\"PROGRESS\"/></uiconfig>",
     kSysExDescription},
};

INSTANTIATE_TEST_SUITE_P(Descriptions, DescriptionTest, ::testing::ValuesIn(kDescriptionCases));

TEST_P(DescriptionTest, StartUpSkipsWhatIsMissingAndLogsIt) {
  SCOPED_TRACE(GetParam().why);
  // "small" gives the 0.75 scale, which sets the 1125 x 500 pane checked below.
  WriteSettings("black\nsmall\nno\n");
  WriteLogFile();
  WriteBank("One.vrn");
  UseDescriptions(GetParam().uiconfig, GetParam().sysex);
  VivivI* plug = Open();
  EXPECT_TRUE(inside(plug).flags.pluginReady);
  EXPECT_EQ(StartupLines(), kStartupLines);
  EXPECT_TRUE(Logged("INITIALIZATION: Layer \"searchField\" is missing from the UI description, skipped"));
  EXPECT_TRUE(Logged("INITIALIZATION: No control is bound to parameter 173, skipped"));
  // With no status display in the description there is no line control, and the setDisplayText
  // below has nowhere to show its text yet must not fail.
  EXPECT_EQ(inside(plug).statusLineControl, nullptr);
  // What start-up made itself is there all the same.
  EXPECT_NE(inside(plug).progressLayer, nullptr);
  EXPECT_NE(inside(plug).librarianMenuLayers[kMenuProgBankName], nullptr);
  // The one bank written gives the list one text whatever the description holds.
  EXPECT_EQ(plug->GetParam(kPatchSelectionListUpper)->GetNDisplayTexts(), 1);
  plug->setDisplayText(kControlDisplayName, "no line to show it");
  // The window opens and paints.
  ViewPane* pane = OpenEditor();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Width(), 1125);
  EXPECT_EQ(pane->Height(), 500);
  // One pixel for each point of the 1125 x 500 window.
  EXPECT_EQ(WindowPixels().size(), 1125u * 500u);
}

// ---- Teardown ----------------------------------------------------------------------

TEST_F(StartupTest, ClosingWithAJobRunningEndsTheJobBeforeWhatItUsesIsGone) {
  VivivI* plug = Open();
  // The running clock waits for a tempo the host never gives: it runs on.
  inside(plug).flags.continuousClock = true;
  SenderJob job;
  job.jobCode = kJobContinuousClock;
  ASSERT_TRUE(inside(plug).midiManager->postJob(job));
  EXPECT_TRUE(inside(plug).midiManager->clockThread.isRunning());
  ViewPane* pane = OpenEditor();
  ASSERT_NE(pane, nullptr);
  // Close must end the clock thread before what it uses is freed; the sanitizers would report a
  // use after free or a leak.
  Close();  // ASan and LSan watch what follows
  // After closing, the fixture holds no editor.
  EXPECT_EQ(Plug(), nullptr);
}

TEST_F(StartupTest, TwoEditorsBuiltAtOnceShareTheDataFolder) {
  WriteLogFile();
  WriteBank("Shared.vrn");
  // The fixture's own editor is opened first; the two made below are extra and are deleted by hand
  // at the end.
  Open();
  IModuleBase* made[2] = {};
  // Two editors are built at the same time, one on this thread and one on another, to run their
  // start-ups against the same data folder.
  std::thread second([&made] { made[1] = MakePlug(); });
  made[0] = MakePlug();
  second.join();
  for (IModuleBase* plug : made) {
    ASSERT_NE(plug, nullptr);
    // Each editor must finish start-up and find the single bank, not a half-written or doubled
    // library.
    EXPECT_TRUE(inside(static_cast<VivivI*>(plug)).flags.pluginReady);
    EXPECT_EQ(inside(static_cast<VivivI*>(plug)).patchLibrarian->fileBanks.size(), 1u);
  }
  // The last one emptied the log after the other had finished: the lock in
  // MakePlug kept the two start-ups apart.
  EXPECT_EQ(StartupLines(), kStartupLines);
  for (IModuleBase* plug : made) delete plug;
}

}  // namespace
