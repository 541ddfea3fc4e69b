// Bulk requests of the librarian against the simulated Varno over JACK, driven
// through the host program's editor commands: a Varno that answers late (the
// first program 2.9 s after it was asked, the second 3.5 s) and the library
// read again from its folder while the answers come in. Each slot of the
// edited bank then holds the program of its own number, or the request's
// lines say which programs did not come; and the Varno is never asked twice
// for a program.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/librarian_fixture.h"

namespace e2e {
namespace {

constexpr int kRequested = 40;
constexpr const char* kFirst40 = "Request Patch Data>First 40 from Memory";
constexpr const char* kBankFile = "Requested.syx";

// The program byte of a request the Varno received (F0 3E 0B dd 41 pp F7).
int RequestedProgram(const Record& r) { return r.bytes.size() > 5 ? r.bytes[5] : -1; }
int RequestDevice(const Record& r) { return r.bytes.size() > 3 ? r.bytes[3] : -1; }

// The programs, counted from 1, that a "Not received: 3, 5-7" line names.
std::set<int> ProgramsNamed(const std::string& line) {
  std::set<int> programs;
  const std::string head = "Not received: ";
  if (line.rfind(head, 0) != 0) return programs;
  std::istringstream stream(line.substr(head.size()));
  for (std::string part; std::getline(stream >> std::ws, part, ',');) {
    const size_t dash = part.find('-');
    const int first = atoi(part.c_str());
    const int last = dash == std::string::npos ? first : atoi(part.c_str() + dash + 1);
    for (int p = first; p >= 1 && p <= last; ++p) programs.insert(p);
  }
  return programs;
}

class LibrarianRequestsEndToEnd : public LibrarianPageEndToEnd {
 protected:
  void SetUp() override {
    LibrarianPageEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_bank = WriteLibraryBank(BankPath(), 3);
  }

  std::string BankPath() const { return DataFolder() + "/Patches/" + kBankFile; }

  // The editor open on the simulator's ports, the librarian page shown and
  // the bank of the test edited. Use it inside ASSERT_NO_FATAL_FAILURE.
  void OpenOnTheBank(Host& host, Simulator& sim) {
    ASSERT_NO_FATAL_FAILURE(OpenOnPorts(host, sim));
    ShowLibrarian(host);
    ChooseEditedBank(host, kBankFile);
    ASSERT_EQ(host.ParamText(kPatchSelectionListUpper), kBankFile);
  }

  // Waits until the Varno has received the request of program.
  static void WaitUntilAsked(Simulator& sim, int program) {
    const auto asked = [program](const std::vector<Record>& records) {
      for (const Record& r : Received(records, "program-request"))
        if (RequestedProgram(r) == program) return true;
      return false;
    };
    ASSERT_TRUE(asked(sim.WaitFor(asked))) << "program " << program + 1 << " was never asked for";
  }

  // The request's end: its status, value and CC lines once it is over.
  struct Ending {
    std::string status, value, cc;
  };
  Ending WaitForTheEnd(Host& host) {
    Ending end;
    end.status = host.WaitForText(kStatusLine, {"Data request completed!", "CONNECTION TIMED OUT!",
                                                "Data request STOPPED!", "Data request CANCELLED!"});
    end.value = host.ParamText(kValueLine);
    end.cc = host.ParamText(kCCLine);
    return end;
  }

  // What a finished request left: every slot asked for holds the program of
  // its number unless the lines name that program as not received, and then
  // it holds what the bank held before; a request that missed none says it
  // completed, one that missed some never does. The bank is saved over its
  // file to be read.
  void ExpectEachSlotHoldsItsProgram(Host& host, Simulator& sim, const Ending& end) {
    const std::set<int> missed = ProgramsNamed(end.cc);
    if (missed.empty()) {
      EXPECT_EQ(end.status, "Data request completed!") << end.value << " / " << end.cc;
      EXPECT_EQ(end.value,
                std::to_string(kRequested) + " of " + std::to_string(kRequested) + " patches received");
    } else {
      EXPECT_NE(end.status, "Data request completed!") << "a request that missed programs said it completed";
      EXPECT_EQ(end.value, std::to_string(kRequested - static_cast<int>(missed.size())) + " of " +
                               std::to_string(kRequested) + " patches received");
    }
    std::vector<std::vector<int>> programs;
    for (int program = 0; program < kRequested; ++program)
      programs.push_back(SoundPart(sim.ProgramDump(program)));
    // The bank saved over its file, again until the file holds what is
    // expected (the save is written after the menu closes).
    const auto holds = [&](const std::vector<std::vector<int>>& records) {
      if (records.size() != static_cast<size_t>(kSlots)) return false;
      for (int slot = 0; slot < kRequested; ++slot) {
        const std::vector<int> expected = missed.count(slot + 1)
                                              ? SoundPart(m_bank[static_cast<size_t>(slot)])
                                              : programs[static_cast<size_t>(slot)];
        if (SoundPart(records[static_cast<size_t>(slot)]) != expected) return false;
      }
      return true;
    };
    const std::vector<std::vector<int>> saved = SaveUntil(host, BankPath(), holds);
    ASSERT_EQ(saved.size(), static_cast<size_t>(kSlots));
    for (int slot = 0; slot < kRequested; ++slot) {
      const std::vector<int> held = SoundPart(saved[static_cast<size_t>(slot)]);
      if (missed.count(slot + 1)) {
        EXPECT_EQ(held, SoundPart(m_bank[static_cast<size_t>(slot)]))
            << "slot " << slot + 1 << " not received";
        continue;
      }
      int holding = -1;
      for (int program = 0; program < kRequested; ++program)
        if (programs[static_cast<size_t>(program)] == held) holding = program;
      EXPECT_EQ(holding, slot) << "slot " << slot + 1 << " holds program " << holding + 1;
    }
  }

  // The Varno was asked for each program once, at its own device ID: no
  // device-ID scan and no program asked again.
  static void ExpectEachProgramAskedOnce(Simulator& sim) {
    std::vector<int> asked(kRequested, 0);
    int elsewhere = 0;
    for (const Record& r : Received(sim.Records(), "program-request")) {
      if (RequestDevice(r) != 0) ++elsewhere;
      const int program = RequestedProgram(r);
      if (program >= 0 && program < kRequested) ++asked[static_cast<size_t>(program)];
    }
    EXPECT_EQ(elsewhere, 0) << "requests went to other device IDs: a scan ran";
    for (int program = 0; program < kRequested; ++program)
      EXPECT_EQ(asked[static_cast<size_t>(program)], 1) << "program " << program + 1;
  }

  std::vector<std::vector<int>> m_bank;  // the records the bank held before
};

// The first answer comes 2.9 s after its request, the second 3.5 s, the
// others at once: around the moment at which the editor would try the other
// device IDs. The editor found the Varno at its ID when the ports opened, so
// it waits for the answer instead; an answer too late for its wait is
// named as not received and goes into no other slot.
TEST_F(LibrarianRequestsEndToEnd, LateAnswersFillEachSlotWithItsOwnProgram) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_NO_FATAL_FAILURE(OpenOnTheBank(host, sim));

  ASSERT_EQ(sim.Command("answer late 2900").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(MainMenu(host, kFirst40));
  ASSERT_NO_FATAL_FAILURE(WaitUntilAsked(sim, 0));
  ASSERT_EQ(sim.Command("answer late 3500").back(), "ok");
  ASSERT_NO_FATAL_FAILURE(WaitUntilAsked(sim, 1));
  ASSERT_EQ(sim.Command("answer now").back(), "ok");

  const Ending end = WaitForTheEnd(host);
  ExpectEachSlotHoldsItsProgram(host, sim, end);
  ExpectEachProgramAskedOnce(sim);
  EXPECT_EQ(host.Quit(), 0);
}

// Refresh Folders while the programs come in: the library is read again
// from its folder, the bank keeps what arrived, and no answer is lost.
TEST_F(LibrarianRequestsEndToEnd, RefreshFoldersDuringABulkRequestLosesNoAnswer) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
  ASSERT_NO_FATAL_FAILURE(OpenOnTheBank(host, sim));

  // Each answer a little late, so that the refresh falls among them.
  ASSERT_EQ(sim.Command("answer late 100").back(), "ok");
  sim.Command("records clear");
  ASSERT_TRUE(MainMenu(host, kFirst40));
  ASSERT_NO_FATAL_FAILURE(WaitUntilAsked(sim, 5));
  for (int refresh = 0; refresh < 3; ++refresh) {
    EXPECT_EQ(host.Command("set-param " + std::to_string(kRefreshFolders) + " 1").rfind("parameter ", 0), 0u);
    host.Command("wait 150");
  }

  const Ending end = WaitForTheEnd(host);
  EXPECT_EQ(end.status, "Data request completed!") << end.value << " / " << end.cc;
  ExpectEachSlotHoldsItsProgram(host, sim, end);
  ExpectEachProgramAskedOnce(sim);
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
