// What a click in the librarian names is what happens, in the editor's X
// window from a freshly installed data folder, with real input through the
// X server: "Get DATA from.. > Plug-in (active patch)" chosen while the
// Varno keeps the editor waiting stores the sound of the click into the
// bank and slot of the click, whatever the edited bank, the project and the
// sound became meanwhile; and CANCEL on the processing overlay ends a
// request also after a project was restored. Every step waits on what the
// window or the Varno shows.
#include <string>
#include <vector>

#include "tests/e2e/x_alert.h"
#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

constexpr const char* kAlpha = "Alpha.syx";
constexpr const char* kBeta = "Beta.syx";
constexpr const char* kGetData = "Get DATA from..";
constexpr const char* kFromPlugIn = "Plug-in (active patch)";
constexpr int kReferenceRow = 1, kClickedRow = 5, kProjectRow = 19;
constexpr int kCutoffOfTheClick = 17, kCutoffOfTheProject = 90, kCutoffAfterTheClick = 99;
// CANCEL on the processing overlay's card.
constexpr Box kCancelKeyArea{944, 340, 1040, 364};

class LibrarianClicksEndToEnd : public XLibrarianEndToEnd {
 protected:
  void SetUp() override {
    XLibrarianEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_alpha = WriteLibraryBank(Library() + kAlpha, 5);
    m_beta = WriteLibraryBank(Library() + kBeta, 6);
    m_project = m_dir + "/project.state";
  }

  std::string Library() const { return DataFolder() + "/Patches/"; }

  // The host with three blocks of editor commands: the project is saved
  // after the first and restored after the second.
  std::vector<std::string> ActionsWithAProject() const {
    return {"open-editor",     "window",        "editor-commands", "save-state",     m_project,
            "editor-commands", "restore-state", m_project,         "editor-commands"};
  }

  void SetParam(Host& host, int id, int value) {
    EXPECT_EQ(host.Command("set-param " + std::to_string(id) + " " + std::to_string(value)),
              "parameter " + std::to_string(id) + " set to " + std::to_string(value));
  }

  // Steps the edited bank (its next-bank button, as a controller mapped to
  // it presses it) until the upper list shows name.
  bool StepEditedBankTo(Host& host, const std::string& name) {
    for (int step = 0; step < 100 && host.ParamText(kPatchSelectionListUpper) != name; ++step) {
      SetParam(host, kLibUpperNextBank, 1);
      SetParam(host, kLibUpperNextBank, 0);
    }
    return host.ParamText(kPatchSelectionListUpper) == name;
  }

  // The records of a bank as the editor holds it: chosen as the edited bank
  // and saved over its file (written once the menu has closed: the lines
  // say so).
  std::vector<std::vector<int>> SavedBank(Host& host, const std::string& name) {
    if (host.ParamText(kPatchSelectionListUpper) != name) ChooseEditedBank(host, name);
    EXPECT_TRUE(MainMenu(host, "Save (Overwrite current bank)"));
    bool saved = false;
    for (const auto deadline = steady_clock::now() + kDeadline; !saved && steady_clock::now() < deadline;) {
      saved = host.ParamText(kStatusLine) == "Bank saved" &&
              host.ParamText(kValueLine).find(name) != std::string::npos;
      if (!saved) host.Command("wait 100");
    }
    EXPECT_TRUE(saved) << name << " was not saved";
    return RawBankMessages(Library() + name);
  }

  std::vector<std::vector<int>> m_alpha, m_beta;
  std::string m_project;
};

TEST_F(LibrarianClicksEndToEnd, AStoreThatWaitsTakesTheSoundBankAndSlotOfItsClick) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, ActionsWithAProject(), true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  // The longest answer wait; program changes from the Varno are let through.
  SetParam(host, kLibSyncTimer, 3);
  SetParam(host, kMIDIFilterHWPCPassThrough, 1);
  ShowLibrarianByClick(host);

  // The project: Alpha edited, slot 20 chosen, a sound of its own.
  ChooseEditedBank(host, kAlpha);
  m_x.Click(m_window, ListRow(0, kProjectRow).X(), ListRow(0, kProjectRow).Y());
  SetParam(host, kFilterCutoff, kCutoffOfTheProject);
  ASSERT_EQ(host.EndCommands("state saved to"), "state saved to " + m_project);

  // The sound of the click, stored at once into slot 2 as the reference,
  // and Alpha saved with it.
  SetParam(host, kFilterCutoff, kCutoffOfTheClick);
  ASSERT_TRUE(ChooseByHand(host, ListRow(0, kReferenceRow).X(), ListRow(0, kReferenceRow).Y(),
                           {kGetData, kFromPlugIn}, 3));
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Sound stored in the librarian"}),
            "Sound stored in the librarian");
  const std::vector<int> ofTheClick = SoundPart(SavedBank(host, kAlpha)[kReferenceRow]);
  ASSERT_NE(ofTheClick, SoundPart(m_alpha[kReferenceRow]));

  // The slot menu of slot 6 is open when the Varno turns to program 8: the
  // editor asks for its sound, which the Varno keeps to itself. The store
  // chosen then waits for that request.
  ASSERT_EQ(sim.Command("answer never").back(), "ok");
  sim.Command("records clear");
  const size_t shown = m_x.ShownPopups().size();
  m_x.Click(m_window, ListRow(0, kClickedRow).X(), ListRow(0, kClickedRow).Y(), 3);
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > shown; })) << "no slot menu";
  ShownEntry entry;
  ASSERT_TRUE(XServer::WaitFor([&] { return FindEntry(host, 0, kGetData, &entry); }));
  m_x.MoveToScreen(entry.X(), entry.Y());
  ASSERT_EQ(sim.Command("send-pc 7").back(), "ok");
  ASSERT_FALSE(Received(sim.WaitFor([](const std::vector<Record>& r) {
                 return !Received(r, "program-request").empty();
               }),
                        "program-request")
                   .empty())
      << "the editor did not ask for the program";
  ASSERT_TRUE(XServer::WaitFor([&] { return FindEntry(host, 1, kFromPlugIn, &entry); }));
  m_x.ClickOnScreen(entry.X(), entry.Y());
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() == shown; }));
  EXPECT_EQ(host.ParamText(kValueLine), "Store to the librarian follows");

  // Meanwhile the cutoff changes, the project comes back (Alpha edited,
  // slot 20, its own sound) and the edited bank steps on to Beta; CANCEL
  // ends the request, and the store runs.
  SetParam(host, kFilterCutoff, kCutoffAfterTheClick);
  ASSERT_EQ(host.EndCommands("state restored from"), "state restored from " + m_project);
  ASSERT_TRUE(StepEditedBankTo(host, kBeta));
  ASSERT_EQ(host.Command("sync"), "synced");
  m_x.Click(m_window, kCancelKey.x, kCancelKey.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Sound stored in the librarian", "Sound not stored"}),
            "Sound stored in the librarian");
  EXPECT_EQ(host.ParamText(kValueLine), "Slot " + std::to_string(kClickedRow + 1) + " of " + kAlpha);
  EXPECT_GT(InkIn(Screen(host, "stored"), kValueBox), 0) << "the window shows no value line";

  // Alpha holds the sound of the click in slot 6 and nothing else new;
  // Beta is as its file was.
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kAlpha) << "the store goes to the bank of its click";
  const std::vector<std::vector<int>> alpha = SavedBank(host, kAlpha);
  ASSERT_EQ(alpha.size(), static_cast<size_t>(kSlots));
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::vector<int> held = SoundPart(alpha[static_cast<size_t>(slot)]);
    if (slot == kClickedRow || slot == kReferenceRow)
      EXPECT_EQ(held, ofTheClick) << "slot " << slot + 1;
    else
      EXPECT_EQ(held, SoundPart(m_alpha[static_cast<size_t>(slot)])) << "slot " << slot + 1;
  }
  const std::vector<std::vector<int>> beta = SavedBank(host, kBeta);
  ASSERT_EQ(beta.size(), static_cast<size_t>(kSlots));
  for (int slot = 0; slot < kSlots; ++slot)
    EXPECT_EQ(SoundPart(beta[static_cast<size_t>(slot)]), SoundPart(m_beta[static_cast<size_t>(slot)]))
        << "slot " << slot + 1 << " of Beta";
  EXPECT_EQ(host.Quit(), 0);
}

TEST_F(LibrarianClicksEndToEnd, CancelAfterARestoreEndsTheRequest) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, ActionsWithAProject(), true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host, &sim));
  ShowLibrarianByClick(host);
  ChooseEditedBank(host, kAlpha);
  ASSERT_EQ(host.EndCommands("state saved to"), "state saved to " + m_project);
  const Picture idle = Screen(host, "idle");
  // Whether the server comes to show, where CANCEL stands, what picture
  // shows there (same) or something else; shown is what it showed then.
  Picture shown;
  const auto showsAtCancel = [&](const Picture& picture, bool same) {
    return XServer::WaitFor([&] {
      host.Command("wait 50");
      shown = m_x.Capture(m_window);
      return shown.Loaded() && (Differences(shown, picture, kCancelKeyArea) == 0) == same;
    });
  };

  // Slot 1's program asked for, by hand; the Varno keeps it to itself.
  ASSERT_EQ(sim.Command("answer never").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(
      ChooseByHand(host, ListRow(0, 0).X(), ListRow(0, 0).Y(), {kGetData, "Hardware by Prog No."}, 3));
  ASSERT_FALSE(Received(sim.WaitFor([](const std::vector<Record>& r) {
                 return !Received(r, "program-request").empty();
               }),
                        "program-request")
                   .empty())
      << "the editor did not ask for the program";
  ASSERT_TRUE(showsAtCancel(idle, false)) << "no processing overlay showed";
  const Picture overlay = std::move(shown);

  // The project restored while the request waits (the restored page drawn);
  // then CANCEL by hand, once the overlay stands over that page.
  ASSERT_EQ(host.EndCommands("state restored from"), "state restored from " + m_project);
  ASSERT_EQ(host.Command("sync"), "synced");
  ASSERT_TRUE(showsAtCancel(overlay, true)) << "the overlay did not come back after the restore";
  const size_t askedBefore = Received(sim.Records(), "program-request").size();
  m_x.Click(m_window, kCancelKey.x, kCancelKey.y);
  ASSERT_EQ(host.Command("sync"), "synced");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Data request CANCELLED!", "CONNECTION TIMED OUT!"}),
            "Data request CANCELLED!");
  // Nothing more was asked once CANCEL was pressed (one send may have been
  // on its way as it was).
  EXPECT_LE(Received(ReceivedBeforeMarker(host, sim), "program-request").size(), askedBefore + 1);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
