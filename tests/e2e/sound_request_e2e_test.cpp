// The current sound asked for from the librarian's main menu in the
// editor's X window, by real clicks through the X server: before the MIDI
// ports are chosen the header says what is missing, as REQUEST does; once
// they are, the request reaches the Varno.
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

class SoundRequestEndToEnd : public XLibrarianEndToEnd {};

TEST_F(SoundRequestEndToEnd, SyncBeforeThePortsAreChosenSaysSoAndAfterwardsAsksTheVarno) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);

  ASSERT_TRUE(ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y, {"Sync Current Data from HW"}));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Request Sound"}), "Request Sound");
  EXPECT_EQ(host.WaitForText(kValueLine, {"Set MIDI I/O First!"}), "Set MIDI I/O First!");

  ASSERT_TRUE(sim.Ready());
  ASSERT_NO_FATAL_FAILURE(OpenPorts(host, sim));
  ASSERT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");
  ASSERT_TRUE(ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y, {"Sync Current Data from HW"}));
  const auto records =
      sim.WaitFor([](const std::vector<Record>& r) { return !Received(r, "edit-buffer-request").empty(); });
  EXPECT_FALSE(Received(records, "edit-buffer-request").empty())
      << "the menu's request did not reach the Varno";
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
