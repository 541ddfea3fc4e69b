// The slot shown chosen is the slot each action takes, in the editor's X
// window from a freshly installed data folder, with real input through the
// X server, against the simulated Varno over JACK: slot 12 clicked and Down
// pressed, slot 13 is what OVERWRITE SLOT, "To Currently Selected Slot",
// Copy and Paste, Rename and Set Category take, in the edited and the
// source list, read from the bank file saved and from what the Varno
// receives. And what the window says: the category set, SLOT CATEGORY of
// the slot whose menu is open, a rename field that is full, a step and a
// click refused while a job runs.
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {
namespace {

using Records = std::vector<std::vector<int>>;

constexpr const char* kEditedBank = "Factory 1.vrn";
constexpr const char* kSourceBank = "Factory 2.vrn";
constexpr int kClicked = 11, kChosen = 12;  // rows of slots 12 and 13
constexpr int kPad = 9;                     // PAD's category code
constexpr int kCategoryByte = 90;
constexpr Point kOverwriteSlotKey{1198, 250};
constexpr Box kSlotCategoryBox{1010, 340, 1310, 360};
// Where the processing overlay shows CANCEL: the same whatever slot is
// chosen while no job runs.
constexpr Box kCancelKeyArea{944, 340, 1040, 364};

class LibrarianChosenSlotEndToEnd : public XLibrarianEndToEnd {
 protected:
  std::string BankPath(const std::string& name) const { return DataFolder() + "/Patches/Factory/" + name; }

  // Waits until the processing overlay of a job is gone (it takes the
  // clicks while it shows): where it shows CANCEL the window looks as it
  // did with no job running (m_idle).
  void WaitForNoJob(Host& host) {
    EXPECT_TRUE(XServer::WaitFor([&] {
      host.Command("sync");
      const Picture now = m_x.Capture(m_window);
      return now.Loaded() && Differences(now, m_idle, kCancelKeyArea) == 0;
    })) << "a job's overlay stayed";
  }

  // Slot 12 of the column clicked by hand, then Down pressed: the key sends
  // slot 13 to the Varno's edit buffer, and the lines say so. Returns once
  // the Varno has it and the send's overlay is gone.
  void ClickThenDown(Host& host, Simulator& sim, int column) {
    m_x.Click(m_window, ListRow(column, kClicked).X(), ListRow(column, kClicked).Y());
    ASSERT_EQ(host.Command("sync"), "synced");
    sim.Command("records clear");
    m_x.Key(XK_Down);
    ASSERT_EQ(host.Command("sync"), "synced");
    ASSERT_NE(host.WaitForText(kStatusLine, {"sent to the edit buffer"}).find("sent to the edit buffer"),
              std::string::npos)
        << "Down sent nothing";
    ASSERT_FALSE(
        Received(sim.WaitFor([](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); }),
                 "sound-dump")
            .empty())
        << "the Varno received no sound";
    WaitForNoJob(host);
  }

  // Turns the Cutoff knob by hand on the sound page and comes back.
  void TurnAKnob(Host& host) {
    ASSERT_NO_FATAL_FAILURE(MoveAControl(host));
    ShowLibrarianByClick(host);
    WaitForNoJob(host);
  }

  Picture m_idle;  // the librarian page while no job runs

  // The edited bank saved over its file by hand, read back once the lines
  // say it was saved.
  Records SavedByHand(Host& host) {
    EXPECT_TRUE(
        ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y, {"Save (Overwrite current bank)"}));
    EXPECT_EQ(host.WaitForText(kStatusLine, {"Bank saved"}), "Bank saved");
    return RawBankMessages(BankPath(kEditedBank));
  }

  // The Varno's records are cleared, action runs, and the sound dump the
  // Varno then receives is returned (empty when none came).
  std::vector<int> DumpReceivedAfter(Simulator& sim, const std::function<void()>& action) {
    sim.Command("records clear");
    action();
    const std::vector<Record> received =
        Received(sim.WaitFor([](const std::vector<Record>& r) { return !Received(r, "sound-dump").empty(); }),
                 "sound-dump");
    EXPECT_EQ(received.size(), 1u) << "one action, one sound";
    return received.empty() ? std::vector<int>() : received.front().bytes;
  }
};

// One journey in the upper and the lower list, case by case on one editor:
// slot 12 clicked, Down, then the action. Only slot 13 of the edited bank
// changes (or slot 13's sound reaches the Varno), and the lines name it.
TEST_F(LibrarianChosenSlotEndToEnd, TheSlotDownChoseIsTheSlotEachActionTakes) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  ASSERT_EQ(host.ParamText(kPatchSelectionListUpper), kEditedBank);
  ASSERT_TRUE(ChooseByHand(host, kSourceBankMenu.x, kSourceBankMenu.y, {"Factory", kSourceBank}));
  m_idle = Screen(host, "idle");
  const Records source = RawBankMessages(BankPath(kSourceBank));
  ASSERT_EQ(source.size(), static_cast<size_t>(kSlots));

  enum class Outcome { kSlotSaved, kSlotSent };
  struct Case {
    const char* name;
    int column;  // of the click and the Down
    bool knob;   // a knob turned after Down
    std::function<void()> act;
    Outcome outcome;
    // The record slot 13 holds once saved, from the record it held before
    // (kSlotSaved), or the record whose sound reaches the Varno (kSlotSent).
    std::function<void(const std::vector<int>& before, const std::vector<int>& after)> check;
    std::string status, value;  // the lines once it is done ("" for either: not checked)
  };
  const auto sameSoundAs = [](const std::vector<int>& record) {
    return [record](const std::vector<int>&, const std::vector<int>& after) {
      EXPECT_EQ(SoundPart(after), SoundPart(record));
    };
  };
  const std::vector<Case> cases = {
      {"OVERWRITE SLOT", 0, true,
       [&] {
         m_x.Click(m_window, kOverwriteSlotKey.x, kOverwriteSlotKey.y);
         EXPECT_EQ(host.WaitForText(kStatusLine, {"Sound stored in the librarian"}),
                   "Sound stored in the librarian");
       },
       Outcome::kSlotSaved,
       [](const std::vector<int>& before, const std::vector<int>& after) {
         EXPECT_NE(SoundPart(after), SoundPart(before)) << "slot 13 does not hold the sound turned";
       },
       "Sound stored in the librarian", std::string("Slot 13 of ") + kEditedBank},
      {"To Currently Selected Slot, edited bank", 0, true,
       [&] {
         EXPECT_TRUE(ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y,
                                  {"Store Patch Data", "To Currently Selected Slot"}));
       },
       Outcome::kSlotSent, nullptr, "Slot 13 sent to the edit buffer", "No program stored"},
      {"To Currently Selected Slot, source bank", 1, true,
       [&] {
         EXPECT_TRUE(ChooseByHand(host, kLibrarianMainMenu.x, kLibrarianMainMenu.y,
                                  {"Store Patch Data", "To Currently Selected Slot"}));
       },
       Outcome::kSlotSent, nullptr, "Slot 13 sent to the edit buffer", "No program stored"},
      {"Copy and Paste", 1, false,
       [&] {
         EXPECT_TRUE(ChooseByHand(host, ListRow(1, kChosen).X(), ListRow(1, kChosen).Y(), {"Copy"}, 3));
         ASSERT_NO_FATAL_FAILURE(ClickThenDown(host, sim, 0));
         EXPECT_TRUE(ChooseByHand(host, ListRow(0, kChosen).X(), ListRow(0, kChosen).Y(), {"Paste"}, 3));
       },
       Outcome::kSlotSaved, sameSoundAs(source[kChosen]), "", ""},
      {"Rename", 0, false,
       [&] {
         EXPECT_TRUE(ChooseByHand(host, ListRow(0, kChosen).X(), ListRow(0, kChosen).Y(), {"Rename"}, 3));
         ASSERT_EQ(host.Command("sync"), "synced");
         m_x.Type("CHOSEN SLOT");
         m_x.Key(XK_Return);
         EXPECT_EQ(host.WaitForText(kStatusLine, {"renamed"}), "Slot 13 renamed to CHOSEN SLOT");
       },
       Outcome::kSlotSaved,
       [](const std::vector<int>& before, const std::vector<int>& after) {
         EXPECT_EQ(NameOf(after), "CHOSEN SLOT   ");
         EXPECT_EQ(SoundPart(after), SoundPart(before));
       },
       "", ""},
      {"Set Category", 0, false,
       [&] {
         EXPECT_TRUE(ChooseByHand(host, ListRow(0, kChosen).X(), ListRow(0, kChosen).Y(),
                                  {"Set Category", "PAD"}, 3));
         const Lines lines = ReadLines(host);
         EXPECT_EQ(lines.status, "Category set to PAD");
         EXPECT_EQ(lines.value, std::string("Slot 13 of ") + kEditedBank);
         EXPECT_GT(InkIn(Screen(host, "category-set"), kStatusBox), 0) << "the window shows no status line";
       },
       Outcome::kSlotSaved,
       [](const std::vector<int>& before, const std::vector<int>& after) {
         EXPECT_EQ(after[kCategoryByte], kPad);
         EXPECT_EQ(SoundPart(after), SoundPart(before));
         EXPECT_EQ(NameOf(after), NameOf(before));
       },
       "", ""},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Records before = RawBankMessages(BankPath(kEditedBank));
    ASSERT_EQ(before.size(), static_cast<size_t>(kSlots));
    ASSERT_NO_FATAL_FAILURE(ClickThenDown(host, sim, c.column));
    if (c.knob) {
      ASSERT_NO_FATAL_FAILURE(TurnAKnob(host));
    }
    std::vector<int> sent;
    if (c.outcome == Outcome::kSlotSent)
      sent = DumpReceivedAfter(sim, c.act);
    else
      c.act();
    WaitForNoJob(host);
    if (!c.status.empty()) {
      const Lines lines = ReadLines(host);
      EXPECT_EQ(lines.status, c.status);
      EXPECT_EQ(lines.value, c.value);
    }
    if (c.outcome == Outcome::kSlotSent) {
      const Records& shown = c.column == 0 ? before : source;
      ASSERT_FALSE(sent.empty()) << "the Varno received no sound";
      EXPECT_EQ(SoundPart(sent), SoundPart(shown[kChosen])) << "not slot 13's sound";
      EXPECT_NE(SoundPart(sent), SoundPart(shown[kClicked]));
      continue;
    }
    const Records after = SavedByHand(host);
    ASSERT_EQ(after.size(), static_cast<size_t>(kSlots));
    c.check(before[kChosen], after[kChosen]);
    for (int slot = 0; slot < kSlots; ++slot) {
      if (slot == kChosen) continue;
      EXPECT_EQ(after[static_cast<size_t>(slot)], before[static_cast<size_t>(slot)]) << "slot " << slot + 1;
    }
  }
  EXPECT_EQ(host.Quit(), 0);
}

// The slot menu of slot B opened by hand after slot A was clicked: while it
// is open SLOT CATEGORY shows B's category, as a click on B shows it.
TEST_F(LibrarianChosenSlotEndToEnd, SlotCategoryNamesTheSlotWhoseMenuIsOpen) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  const Records bank = RawBankMessages(BankPath(kEditedBank));
  ASSERT_EQ(bank.size(), static_cast<size_t>(kSlots));
  const int a = 0;
  int b = 1;
  while (b < kSlots && bank[static_cast<size_t>(b)][kCategoryByte] == bank[a][kCategoryByte]) ++b;
  ASSERT_LT(b, kSlots) << "every slot has one category";
  const auto clickSlot = [&](int row) {
    m_x.Click(m_window, ListRow(0, row).X(), ListRow(0, row).Y());
    EXPECT_EQ(host.Command("sync"), "synced");
  };
  clickSlot(b);
  const Picture ofB = Screen(host, "category-of-b");
  clickSlot(a);
  const Picture ofA = Screen(host, "category-of-a");
  ASSERT_GT(Differences(ofA, ofB, kSlotCategoryBox), 0) << "the two categories look alike";

  const size_t popups = m_x.ShownPopups().size();
  m_x.Click(m_window, ListRow(0, b).X(), ListRow(0, b).Y(), 3);
  ASSERT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() > popups; })) << "no slot menu";
  Picture open;
  EXPECT_TRUE(XServer::WaitFor([&] {
    open = m_x.Capture(m_window);
    return open.Loaded() && Differences(open, ofB, kSlotCategoryBox) == 0;
  })) << "SLOT CATEGORY does not show the category of the slot whose menu is open";
  m_x.Capture(m_window, m_dir + "/menu-open.png");
  m_x.Key(XK_Escape);
  EXPECT_TRUE(XServer::WaitFor([&] { return m_x.ShownPopups().size() == popups; }));
  EXPECT_EQ(host.Quit(), 0);
}

// The rename field takes 14 characters: a 15th typed by hand is refused,
// and the status line says the name is full. Escape keeps the name.
TEST_F(LibrarianChosenSlotEndToEnd, TheRenameFieldSaysWhenItsFourteenCharactersAreFull) {
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenWindow(host));
  ShowLibrarianByClick(host);
  const Picture before = Screen(host, "before");
  ASSERT_TRUE(ChooseByHand(host, ListRow(0, kChosen).X(), ListRow(0, kChosen).Y(), {"Rename"}, 3));
  ASSERT_EQ(host.Command("sync"), "synced");
  m_x.Type("ABCDEFGHIJKLMN");
  ASSERT_EQ(host.Command("sync"), "synced");
  EXPECT_NE(ReadLines(host).status.rfind("Name full", 0), 0u) << "full before the 15th character";
  m_x.Type("O");
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Name full"}), "Name full: 14 characters");
  EXPECT_EQ(ReadLines(host).value, "A slot's name holds no more");
  EXPECT_GT(Differences(Screen(host, "full"), before, kStatusBox), 0) << "the status line was not repainted";
  m_x.Key(XK_Escape);
  ASSERT_EQ(host.Command("sync"), "synced");
  EXPECT_EQ(host.Param(kBankEditUnsaved), 0) << "the name changed";
  EXPECT_EQ(host.Quit(), 0);
}

// While a request waits for the Varno (which keeps its answer), a click on
// EDITED BANK by hand is taken by the processing overlay: the status line
// says what the Varno is busy with. A step of EDITED BANK, refused since the
// bank holds unsaved edits, says why, and its button's release leaves the
// words. CANCEL by hand ends the request.
TEST_F(LibrarianChosenSlotEndToEnd, AClickAndAStepRefusedWhileAJobRunsSayWhy) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenLibrarianOnPorts(host, sim));
  // The longest answer wait, so that the request still waits when CANCEL
  // is clicked.
  EXPECT_EQ(host.Command("set-param " + std::to_string(kLibSyncTimer) + " 3"),
            "parameter " + std::to_string(kLibSyncTimer) + " set to 3");
  m_x.Drag(m_window, ListRow(1, 2).X(), ListRow(1, 2).Y(), ListRow(0, 4).X(), ListRow(0, 4).Y());
  ASSERT_TRUE(host.WaitForParam(kBankEditUnsaved, 1)) << "the drag copied nothing";
  ASSERT_EQ(sim.Command("answer never").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(ChooseByHand(host, ListRow(0, 0).X(), ListRow(0, 0).Y(),
                           {"Get DATA from..", "Hardware by Prog No."}, 3));
  ASSERT_FALSE(Received(sim.WaitFor([](const std::vector<Record>& r) {
                 return !Received(r, "program-request").empty();
               }),
                        "program-request")
                   .empty())
      << "the editor did not ask for the program";
  // The processing overlay's wheel turns: the window never stays as it is,
  // so it is read as it shows now.
  ASSERT_EQ(host.Command("sync"), "synced");
  const Picture asking = m_x.Capture(m_window, m_dir + "/asking.png");

  m_x.Click(m_window, kEditedBankMenu.x, kEditedBankMenu.y);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Varno busy"}), "Varno busy: Patch request");
  Lines lines = ReadLines(host);
  EXPECT_EQ(lines.value, "Click not taken during the transfer");
  EXPECT_EQ(lines.cc, "Try again once it ends");
  // The window shows new words on the status line (dimmed by the overlay).
  const auto repainted = [&](const Picture& before) {
    return XServer::WaitFor([&] {
      host.Command("sync");
      return Differences(m_x.Capture(m_window), before, kStatusBox) > 0;
    });
  };
  EXPECT_TRUE(repainted(asking)) << "the status line was not repainted";
  const Picture taken = m_x.Capture(m_window, m_dir + "/click-taken.png");

  for (const int value : {1, 0}) {
    EXPECT_EQ(host.Command("set-param " + std::to_string(kLibUpperNextBank) + " " + std::to_string(value))
                  .rfind("parameter " + std::to_string(kLibUpperNextBank) + " set to", 0),
              0u);
    lines = ReadLines(host);
    EXPECT_EQ(lines.status, "Save bank or Discard changes!") << "after the value " << value;
    EXPECT_EQ(lines.value, std::string(kEditedBank) + " has unsaved changes");
  }
  EXPECT_TRUE(repainted(taken)) << "the status line was not repainted";
  m_x.Capture(m_window, m_dir + "/step-refused.png");
  EXPECT_EQ(host.ParamText(kPatchSelectionListUpper), kEditedBank);

  m_x.Click(m_window, kCancelKey.x, kCancelKey.y);
  EXPECT_EQ(host.WaitForText(kStatusLine, {"CANCELLED"}), "Data request CANCELLED!");
  // (What a cancelled request leaves of the bank's edits is not this test's.)
  EXPECT_EQ(host.Param(kBankEditUnsaved) == 1 ? QuitDiscardingBankEdits(host) : host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
