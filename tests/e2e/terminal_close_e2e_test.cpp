// The host's window closed while the host reads its editor commands from a
// terminal, as a musician types them: in the editor's X window from a
// freshly installed data folder, with real input through the X server, a
// host that keeps no session and holds unsaved bank edits asks EDITED
// BANK's question, as at any close. Cancel keeps the window, the edits and
// the commands going; closed again and answered Discard, the host ends.
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

class TerminalCloseEndToEnd : public XLibrarianEndToEnd {
 protected:
  // Closes the host's window as a window manager does and answers the
  // question that shows with real keys (AnswerTheQuestion).
  bool CloseAndAnswer(Host& host, const std::vector<KeySym>& keys, const std::string& name) {
    return AnswerTheQuestion([&] { m_x.CloseWindow(host.HostWindow()); }, keys, name);
  }
};

TEST_F(TerminalCloseEndToEnd, TheWindowClosedWhileCommandsComeFromATerminalAsksThenEnds) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true, {}, /*keepSession*/ false, /*fromTerminal*/ true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  // An unsaved edit: the editor's sound stored into a slot of the edited bank.
  ShowLibrarianByClick(host);
  ASSERT_TRUE(ChooseByHand(host, ListRow(0, 2).X(), ListRow(0, 2).Y(),
                           {"Get DATA from..", "Plug-in (active patch)"}, 3));
  ASSERT_EQ(host.WaitForText(kStatusLine, {"Sound stored in the librarian"}),
            "Sound stored in the librarian");
  ASSERT_EQ(host.Param(kBankEditUnsaved), 1);

  // Cancel: the window stays, with the edits, and takes commands.
  ASSERT_TRUE(CloseAndAnswer(host, {XK_Escape}, "cancelled"));
  EXPECT_TRUE(ShownWindows(m_x.display()).count(host.HostWindow())) << "the window went";
  EXPECT_EQ(host.Command("sync"), "synced");
  EXPECT_EQ(host.Param(kBankEditUnsaved), 1);

  // Discard (the third button): the host ends.
  ASSERT_TRUE(CloseAndAnswer(host, {XK_Tab, XK_Tab, XK_Return}, "discarded"));
  std::string said;
  EXPECT_EQ(host.Wait(&said), 0) << said;
  const std::string errors = ReadWholeFile(m_dir + "/host-err.txt");
  EXPECT_EQ(errors.find("thread"), std::string::npos) << errors;
}

}  // namespace
}  // namespace e2e
