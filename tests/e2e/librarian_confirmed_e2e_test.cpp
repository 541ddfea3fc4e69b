// A store into the Varno's memory that has to wait, in the editor's X window
// from a freshly installed data folder: the musician confirms the store of
// the bank Alpha while the Varno turns to a program of its own (the editor
// then asks for that program, which never comes), the edited bank steps on
// to Beta while the store waits, and CANCEL on the processing overlay ends
// the request. The Varno's programs then hold Alpha's sounds and none of
// Beta's. Every step waits on what the window or the Varno shows.
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/x_alert.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr const char* kStoreAll = "Store Patch Data>All Current Patches to Hardware";
constexpr int kStored = 40;  // a bank store fills programs 1 to 40

class LibrarianConfirmedEndToEnd : public XLibrarianEndToEnd {
 protected:
  // A bank file of the Varno's own programs, slot s holding program
  // s + shift (wrapping at 99); its dumps.
  static std::vector<std::vector<int>> WriteBankOfPrograms(const std::string& path, Simulator& sim,
                                                           int shift) {
    std::vector<std::vector<int>> dumps;
    std::string bytes;
    for (int slot = 0; slot < kSlots; ++slot) {
      dumps.push_back(sim.ProgramDump((slot + shift) % kSlots));
      dumps.back()[5] = slot;
      for (int b : dumps.back()) bytes.push_back(static_cast<char>(b));
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return dumps;
  }

  // Steps the edited bank (the host presses its next-bank button, as a
  // controller mapped to it would) until the upper list shows name.
  bool StepEditedBankTo(Host& host, const std::string& name) {
    const std::string press = "set-param " + std::to_string(kLibUpperNextBank) + " ";
    for (int step = 0; step < 100 && host.ParamText(kPatchSelectionListUpper) != name; ++step) {
      host.Command(press + "1");
      host.Command(press + "0");
    }
    return host.ParamText(kPatchSelectionListUpper) == name;
  }
};

TEST_F(LibrarianConfirmedEndToEnd, AStoreThatWaitsWritesTheBankConfirmedThoughTheEditedBankChanged) {
  Simulator sim(m_dir);
  ASSERT_TRUE(sim.Ready());
  const std::string library = DataFolder() + "/Patches/";
  const std::vector<std::vector<int>> alpha = WriteBankOfPrograms(library + "Alpha.syx", sim, 50);
  const std::vector<std::vector<int>> beta = WriteBankOfPrograms(library + "Beta.syx", sim, 25);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  // The longest answer wait, so that the program asked for below is waited
  // for long; program changes from the Varno are let through.
  for (int setting : {kLibSyncTimer, kMIDIFilterHWPCPassThrough}) {
    const std::string value = setting == kLibSyncTimer ? "3" : "1";
    EXPECT_EQ(host.Command("set-param " + std::to_string(setting) + " " + value),
              "parameter " + std::to_string(setting) + " set to " + value);
  }
  ShowLibrarianByClick(host);
  ChooseEditedBank(host, "Alpha.syx");
  ASSERT_EQ(host.ParamText(kPatchSelectionListUpper), "Alpha.syx");
  for (int program = 0; program < kStored; ++program) {
    const std::vector<int> sound = SoundPart(sim.ProgramDump(program));
    ASSERT_NE(sound, SoundPart(alpha[static_cast<size_t>(program)]));
    ASSERT_NE(SoundPart(beta[static_cast<size_t>(program)]), SoundPart(alpha[static_cast<size_t>(program)]));
  }

  // The store's question is up when the Varno turns to program 8: the editor
  // asks for its sound, which the Varno keeps to itself.
  ASSERT_EQ(sim.Command("answer never").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(OpenMenuWith(host, "click " + kLibrarianMainMenu.Text()));
  XAlert alert(m_x.display());
  ASSERT_NE(alert.Open(host, std::string("menu ") + kStoreAll), 0u) << "the store asked nothing";
  ASSERT_EQ(sim.Command("send-pc 7").back(), "ok");
  const auto asked =
      sim.WaitFor([](const std::vector<Record>& r) { return !Received(r, "program-request").empty(); });
  ASSERT_FALSE(Received(asked, "program-request").empty()) << "the editor did not ask for the program";
  // Confirmed: the store waits for the request.
  ASSERT_TRUE(alert.Press(XK_Return));
  ASSERT_EQ(host.Answer(), std::string("chose ") + kStoreAll);
  EXPECT_TRUE(Received(ReceivedBeforeMarker(host, sim), "sound-store").empty()) << "the store did not wait";

  // Meanwhile the edited bank steps on to Beta; then CANCEL ends the request.
  ASSERT_TRUE(StepEditedBankTo(host, "Beta.syx"));
  m_x.Click(m_window, kCancelKey.x, kCancelKey.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  const std::vector<Record> stored = sim.WaitFor([](const std::vector<Record>& r) {
    return Received(r, "sound-store").size() >= static_cast<size_t>(kStored);
  });
  EXPECT_EQ(Received(stored, "sound-store").size(), static_cast<size_t>(kStored));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"40 programs stored"}), "40 programs stored");
  EXPECT_GT(InkIn(Screen(host, "stored"), kStatusBox), 0) << "the window shows no status";

  // The Varno's memory holds Alpha's sounds, none of Beta's.
  for (int program = 0; program < kStored; ++program) {
    const std::vector<int> sound = SoundPart(sim.ProgramDump(program));
    EXPECT_EQ(sound, SoundPart(alpha[static_cast<size_t>(program)])) << "program " << program + 1;
    EXPECT_NE(sound, SoundPart(beta[static_cast<size_t>(program)])) << "program " << program + 1;
  }
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), "Beta.syx");
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
