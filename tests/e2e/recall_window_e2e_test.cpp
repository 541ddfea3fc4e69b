// A project reopened in the editor's X window, read from the screen as the X
// server shows it and driven by real clicks through the server: the global
// settings panel shows the values the Varno holds now (read again when the
// project is recalled and whenever the panel opens, also after a change made
// on the Varno's own panel), SEND and the recall write no stale global value
// back, and the CATEGORY field shows the category a sent sound had.
#include <fstream>
#include <memory>

#include "tests/e2e/x_server.h"

namespace e2e {
namespace {

constexpr int kLead = 7;

// A rectangle of the window: the master tune's field in the panel, the
// header's CATEGORY field.
struct Area {
  int left, top, right, bottom;
};
constexpr Area kTuneField = {1330, 228, 1454, 248};
constexpr Area kCategoryField = {1122, 52, 1310, 74};

std::vector<PIX_pixel> Pixels(const Picture& picture, const Area& area) {
  std::vector<PIX_pixel> pixels;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) pixels.push_back(picture.At(x, y));
  return pixels;
}

// Pixels that differ from the area's first one: text on a plain field.
int Ink(const std::vector<PIX_pixel>& pixels) {
  int ink = 0;
  for (PIX_pixel p : pixels)
    if (p != pixels.front()) ++ink;
  return ink;
}

// The index of the first record of kind in direction at or after from; -1
// when none.
int IndexOf(const std::vector<Record>& records, const std::string& direction, const std::string& kind,
            int from = 0) {
  for (int i = from; i < static_cast<int>(records.size()); ++i)
    if (records[static_cast<size_t>(i)].direction == direction &&
        records[static_cast<size_t>(i)].kind == kind)
      return i;
  return -1;
}

class RecallInTheWindow : public EditorEndToEnd {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    EditorEndToEnd::SetUp();
  }

  // Clicks (x, y) through the X server until the parameter holds value (the
  // processing overlay takes clicks while a transfer runs).
  bool ClickUntil(Host& host, unsigned long window, int x, int y, int id, double value) {
    for (const auto deadline = steady_clock::now() + kDeadline;
         host.Param(id) != value && steady_clock::now() < deadline;) {
      m_x.Click(window, x, y);
      EXPECT_EQ(host.Command("sync"), "synced");
      if (host.Param(id) != value) host.Command("wait 200");
    }
    return host.Param(id) == value;
  }

  // Clicks (x, y) once through the X server and waits until the simulator
  // received a message of kind; the records then. SEND passes through the
  // processing overlay to its key, so one click is enough; a second would
  // post a second send behind the first, its overlay over the pictures.
  std::vector<Record> ClickOnceUntilSent(Host& host, Simulator& sim, unsigned long window, int x, int y,
                                         const std::string& kind) {
    m_x.Click(window, x, y);
    EXPECT_EQ(host.Command("sync"), "synced");
    return sim.WaitFor([&](const std::vector<Record>& r) { return IndexOf(r, "in", kind) >= 0; });
  }

  // Opens the panel by its key and waits until it has read the Varno's
  // values; what the screen then shows.
  Picture OpenPanelAndRead(Host& host, Simulator& sim, unsigned long window, const std::string& name) {
    sim.Command("records clear");
    EXPECT_TRUE(ClickUntil(host, window, kGlobalsKey.x, kGlobalsKey.y, kGlobalSettings, 1))
        << "the GLOBALS key did not open the panel";
    const auto records = sim.WaitFor([](const std::vector<Record>& r) {
      for (const Record& x : r)
        if (x.kind == "enquiry" && x.outcome == "answered") return true;
      return false;
    });
    EXPECT_GE(IndexOf(records, "out", "global-dump"), 0) << "the panel did not read the Varno's settings";
    EXPECT_EQ(host.WaitForText(kStatusLine, {"Global settings read"}), "Global settings read");
    EXPECT_EQ(host.Command("sync"), "synced");
    return m_x.Capture(window, m_dir + "/" + name + ".png");
  }

  XServer m_x;
};

TEST_F(RecallInTheWindow, ThePanelShowsTheVarnosGlobalsAfterARecallAndAfterItsOwnPanelChangedThem) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  const std::string tune = std::to_string(kGlobalMasterTune);
  ASSERT_EQ(sim.Command("set " + tune + " 7").back(), "ok");  // 437 Hz
  const std::string state = m_dir + "/project.plist";
  std::vector<PIX_pixel> tune437, tune443;
  std::string globalsAtSave;
  {
    Host host(m_dir, EDITOR_BUNDLE, {"open-editor", "window", "editor-commands", "save-state", state}, true);
    ASSERT_NO_FATAL_FAILURE(OpenOnPorts(host, sim));
    const unsigned long window = host.EditorWindow();
    ASSERT_NE(window, 0u) << host.OpenLine();
    ASSERT_TRUE(host.WaitForParam(kGlobalMasterTune, 7));

    tune437 = Pixels(OpenPanelAndRead(host, sim, window, "panel-437"), kTuneField);
    EXPECT_EQ(host.ParamText(kGlobalMasterTune), "437 Hz");
    EXPECT_GT(Ink(tune437), 0) << "the field shows nothing";
    EXPECT_TRUE(ClickUntil(host, window, kGlobalsClose.x, kGlobalsClose.y, kGlobalSettings, 0));

    // The Varno is tuned on its own panel: the panel shows it when it opens.
    ASSERT_EQ(sim.Command("set " + tune + " 13").back(), "ok");  // 443 Hz
    tune443 = Pixels(OpenPanelAndRead(host, sim, window, "panel-443"), kTuneField);
    EXPECT_EQ(host.ParamText(kGlobalMasterTune), "443 Hz");
    EXPECT_NE(tune443, tune437) << "the panel still shows the value read before";

    // SEND reads the settings again and writes back what the Varno holds.
    globalsAtSave = sim.Globals();
    sim.Command("records clear");
    const auto records = ClickOnceUntilSent(host, sim, window, kSendKey.x, kSendKey.y, "sound-dump");
    const int enquiry = IndexOf(records, "in", "enquiry"), globals = IndexOf(records, "in", "global-dump");
    ASSERT_GE(globals, 0) << "SEND sent no global dump";
    EXPECT_GE(enquiry, 0);
    EXPECT_LT(enquiry, globals) << "the global dump went out before the Varno's settings were read";
    EXPECT_LT(globals, IndexOf(records, "in", "sound-dump"));
    EXPECT_EQ(records[static_cast<size_t>(globals)].bytes[6], 13 + 54);
    EXPECT_EQ(sim.Globals(), globalsAtSave) << "SEND changed the Varno's global settings";
    EXPECT_EQ(host.Quit(), 0);
  }

  // While the project is closed the Varno is tuned back on its own panel.
  ASSERT_EQ(sim.Command("set " + tune + " 7").back(), "ok");
  const std::string globalsNow = sim.Globals();
  sim.Command("records clear");

  Host host(m_dir, EDITOR_BUNDLE, {"restore-state", state, "open-editor", "window", "editor-commands"}, true);
  ASSERT_TRUE(host.Open());
  const unsigned long window = host.EditorWindow();
  ASSERT_NE(window, 0u) << host.OpenLine();
  // The recall reads the Varno's settings before its send carries them.
  auto sent = [](const std::vector<Record>& r) { return IndexOf(r, "in", "sound-dump") >= 0; };
  const auto records = sim.WaitFor(sent);
  ASSERT_TRUE(sent(records)) << "the recalled sound was not sent";
  const int enquiry = IndexOf(records, "in", "enquiry"), globals = IndexOf(records, "in", "global-dump");
  ASSERT_GE(enquiry, 0) << "the recall did not read the Varno's settings";
  if (globals >= 0) {
    EXPECT_LT(enquiry, globals);
    EXPECT_EQ(records[static_cast<size_t>(globals)].bytes[6], 7 + 54) << "the recall wrote a stale tune";
  }
  EXPECT_EQ(sim.Globals(), globalsNow) << "the recall changed the Varno's global settings";
  EXPECT_TRUE(host.WaitForParam(kGlobalMasterTune, 7)) << "the recalled project's tune stayed";

  const std::vector<PIX_pixel> shown = Pixels(OpenPanelAndRead(host, sim, window, "recalled"), kTuneField);
  EXPECT_EQ(host.ParamText(kGlobalMasterTune), "437 Hz");
  EXPECT_EQ(shown, tune437) << "the panel does not show the Varno's 437 Hz";
  EXPECT_NE(shown, tune443);
  EXPECT_EQ(host.Quit(), 0);
}

// A bank whose every slot holds a sound named MYLEAD of the category LEAD.
void WriteLeadBank(Simulator& sim, const std::string& path) {
  std::string bytes;
  for (int slot = 0; slot < 99; ++slot) {
    std::vector<int> record = sim.ProgramDump(slot);
    ASSERT_EQ(record.size(), 76u);
    record.back() = 0x00;
    std::string name = "MYLEAD";
    name.resize(14, ' ');
    for (char c : name) record.push_back(c);
    record.push_back(kLead);
    record.push_back(0xF7);
    for (int b : record) bytes.push_back(static_cast<char>(b));
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(RecallInTheWindow, TheCategoryOfASentSoundIsShownWhenTheProjectIsReopened) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  mkdir((m_dir + "/data/Patches").c_str(), 0755);
  ASSERT_NO_FATAL_FAILURE(WriteLeadBank(sim, m_dir + "/data/Patches/Leads.syx"));
  const std::string state = m_dir + "/project.plist";
  std::vector<PIX_pixel> lead;
  {
    Host host(m_dir, EDITOR_BUNDLE, {"open-editor", "window", "editor-commands", "save-state", state}, true);
    ASSERT_NO_FATAL_FAILURE(OpenOnPorts(host, sim));
    const unsigned long window = host.EditorWindow();
    ASSERT_NE(window, 0u) << host.OpenLine();
    EXPECT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
    // The librarian's slot 1 gives the editor the sound MYLEAD of LEAD.
    ASSERT_TRUE(ClickUntil(host, window, kLibrarianKey.x, kLibrarianKey.y, kMainTab, 1));
    ASSERT_TRUE(host.ChooseFromMenuAt(1160, 143, "Leads.syx"));
    const std::string slot = kFirstEditedSlot.Text();
    for (const auto deadline = steady_clock::now() + kDeadline;
         host.Param(kCategoryName) != kLead && steady_clock::now() < deadline;) {
      EXPECT_EQ(host.Command("double-click " + slot), "double-clicked " + slot);
      host.Command("wait 300");
    }
    ASSERT_EQ(host.Param(kCategoryName), kLead);
    EXPECT_EQ(host.WaitForText(kPatchName, {"MYLEAD"}).substr(0, 6), "MYLEAD");

    // SEND, and the project is saved.
    sim.Command("records clear");
    ClickOnceUntilSent(host, sim, window, kSendKey.x, kSendKey.y, "sound-dump");
    EXPECT_EQ(host.WaitForText(kValueLine, {"Sound sent to the Varno"}), "Sound sent to the Varno");
    EXPECT_EQ(host.Command("sync"), "synced");
    lead = Pixels(m_x.Capture(window, m_dir + "/sent.png"), kCategoryField);
    EXPECT_GT(Ink(lead), 0) << "the CATEGORY field shows nothing";
    std::string rest;
    EXPECT_EQ(host.Quit(&rest), 0);
    EXPECT_NE(rest.find("state saved to " + state), std::string::npos) << rest;
  }
  sim.Command("records clear");

  // Reopened, the field shows LEAD once the recall's own send is over.
  Host host(m_dir, EDITOR_BUNDLE, {"restore-state", state, "open-editor", "window", "editor-commands"}, true);
  ASSERT_TRUE(host.Open());
  const unsigned long window = host.EditorWindow();
  ASSERT_NE(window, 0u) << host.OpenLine();
  EXPECT_EQ(
      host.WaitForText(kValueLine, {"Sound sent to the Varno", "Sound sent without them"}).substr(0, 10),
      "Sound sent");
  EXPECT_EQ(host.Command("sync"), "synced");
  const std::vector<PIX_pixel> shown = Pixels(m_x.Capture(window, m_dir + "/reopened.png"), kCategoryField);
  EXPECT_EQ(shown, lead) << "the CATEGORY field does not show LEAD";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
