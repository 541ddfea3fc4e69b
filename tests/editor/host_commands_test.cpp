// The host's editor commands on the real editor, headless: input at window
// coordinates reaches the controls, a popup menu opened by a click is walked
// by the titles of its entries, parameters are set by value or by the text
// they show, and every command answers one line (failures as "error: ...").
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_fixture.h"

namespace {

class HostCommandsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    mkdir((m_dir + "/data").c_str(), 0755);
  }

  // Runs the editor with the command lines on its input; the answers (the
  // host's own lines and its notices of parameter changes left out) and the
  // exit code.
  std::vector<std::string> Commands(const std::vector<std::string>& lines, int* exitCode) {
    ChildProcess::Streams streams;
    streams.pipeInput = streams.pipeOutput = true;
    streams.errorFile = m_dir + "/err.txt";
    ChildProcess host(HOST_PROGRAM,
                      {"--fast", "--no-session", m_bundle, "open-editor", "window", "editor-commands"},
                      {"VIVIVI_VIEW=headless", "VIVIVI_DATA_DIR=" + m_dir + "/data"}, streams);
    for (const std::string& line : lines) host.Send(line);
    host.CloseInput();
    std::vector<std::string> answers;
    for (std::string line; host.ReadLine(line, std::chrono::seconds(60));)
      if (line.rfind("host heard:", 0) != 0 && line.rfind("loaded ", 0) != 0 &&
          line.rfind("editor open", 0) != 0)
        answers.push_back(line);
    *exitCode = host.Wait();
    return answers;
  }

  // How the answer to a command is checked: the whole line, parts of it, or
  // (for a value compared with others after the run) its value kept under a
  // name.
  struct Expected {
    enum class Match { kWhole, kParts, kValue } match;
    std::vector<std::string> texts;  // the line, its parts, or the value's name
  };
  static Expected Is(std::string line) { return {Expected::Match::kWhole, {std::move(line)}}; }
  static Expected Has(std::vector<std::string> parts) { return {Expected::Match::kParts, std::move(parts)}; }
  static Expected ValueAs(std::string name) { return {Expected::Match::kValue, {std::move(name)}}; }

  // One line of a transcript: a command and its answer.
  struct Exchange {
    std::string command;
    Expected answer;
  };

  // Runs the commands in order and checks each answer against its row; the
  // values kept, by name.
  std::map<std::string, double> Converse(const std::vector<Exchange>& transcript, int* exitCode) {
    std::vector<std::string> commands;
    for (const Exchange& row : transcript) commands.push_back(row.command);
    const std::vector<std::string> answers = Commands(commands, exitCode);
    EXPECT_EQ(answers.size(), transcript.size()) << "one answer a command";
    std::map<std::string, double> values;
    for (size_t i = 0; i < transcript.size(); ++i) {
      const Exchange& row = transcript[i];
      SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + row.command);
      if (i >= answers.size()) {
        ADD_FAILURE() << "no answer";
        continue;
      }
      const std::string& answer = answers[i];
      switch (row.answer.match) {
        case Expected::Match::kWhole:
          EXPECT_EQ(answer, row.answer.texts.front());
          break;
        case Expected::Match::kParts:
          for (const std::string& part : row.answer.texts) EXPECT_HAS(answer, part);
          break;
        case Expected::Match::kValue:
          values[row.answer.texts.front()] = ValueIn(answer);
          break;
      }
    }
    return values;
  }

  static double ValueIn(const std::string& answer) {
    const size_t colon = answer.rfind(": ");
    return colon == std::string::npos ? -1.0 : atof(answer.c_str() + colon + 2);
  }
};

// The filter's modulation-source menu (kFilterCutoffModSource, 43) and the
// cutoff knob (kFilterCutoff, 39) of the sound page.
const std::string kModSourceMenu = "1144 267";
const std::string kCutoffKnob = "988 152";

TEST_F(HostCommandsTest, APopupMenuOpenedByAClickIsChosenByTheTitlesOfItsEntries) {
  int exitCode = -1;
  Converse(
      {
          {"get-param 43", Is("parameter 43: 0")},
          {"click " + kModSourceMenu, Is("clicked " + kModSourceMenu + ": a menu is open")},
          {"menu ENV 2", Is("chose ENV 2")},
          {"get-param 43", Is("parameter 43: 3")},
          {"get-param-text 43", Is("parameter 43 shows: ENV 2")},
          // An entry the menu does not show: the menu closes without a
          // choice and the answer lists what it shows.
          {"click " + kModSourceMenu, Is("clicked " + kModSourceMenu + ": a menu is open")},
          {"menu NOPE", Has({"error: no entry \"NOPE\" in the menu", "\"ENV 2\", \"VELOCITY\""})},
          {"get-param 43", Is("parameter 43: 3")},
          // No menu open any more.
          {"menu ENV 1", Has({"error: no popup menu is open"})},
          // A path deeper than the menu: the entry opens no submenu.
          {"click " + kModSourceMenu, Is("clicked " + kModSourceMenu + ": a menu is open")},
          {"menu OFF>deeper", Has({"error: the entry \"OFF\" opens no submenu"})},
          {"get-param 43", Is("parameter 43: 3")},
          {"quit", Is("bye")},
      },
      &exitCode);
  EXPECT_EQ(exitCode, 1) << "a failed command fails the action";
}

TEST_F(HostCommandsTest, MouseInputAtWindowCoordinatesMovesTheControls) {
  int exitCode = -1;
  const std::string knob = kCutoffKnob;
  std::map<std::string, double> values = Converse(
      {
          {"get-param 39", ValueAs("start")},
          {"drag " + knob + " 988 120 4", Is("dragged from 988 152 to 988 120")},
          {"get-param 39", ValueAs("up")},
          {"drag " + knob + " 988 200", Is("dragged from 988 152 to 988 200")},
          {"get-param 39", ValueAs("down")},
          {"wheel " + knob + " 3", Is("wheeled 3 at 988 152")},
          {"get-param 39", ValueAs("wheel up")},
          {"wheel " + knob + " -3", Is("wheeled -3 at 988 152")},
          {"get-param 39", ValueAs("wheel down")},
          {"quit", Is("bye")},
      },
      &exitCode);
  EXPECT_GT(values["up"], values["start"]);
  EXPECT_LT(values["down"], values["up"]);
  EXPECT_GT(values["wheel up"], values["down"]);
  EXPECT_LT(values["wheel down"], values["wheel up"]);
  EXPECT_EQ(exitCode, 0);
}

// A drag by hand, one event a command: the knob follows the moves while the
// button is down and stops when it comes up; moves without the button only
// pass over. A release needs a press before it, a press a release.
TEST_F(HostCommandsTest, PressMoveAndReleaseDragByHand) {
  int exitCode = -1;
  const std::string knob = kCutoffKnob;
  std::map<std::string, double> values = Converse(
      {
          {"get-param 39", ValueAs("start")},
          {"press " + knob, Is("pressed at " + knob)},
          {"move 988 140", Is("moved to 988 140")},
          {"move 989 130", Is("moved to 989 130")},
          {"get-param 39", ValueAs("moved")},
          {"press 1 1", Is("error: the button is down already")},
          {"release 989 130", Is("released at 989 130")},
          {"move 988 100", Is("moved to 988 100")},
          {"get-param 39", ValueAs("released")},
          {"release 1 1", Is("error: the button is not down")},
          {"quit", Is("bye")},
      },
      &exitCode);
  EXPECT_GT(values["moved"], values["start"]);
  EXPECT_EQ(values["released"], values["moved"]);
  EXPECT_EQ(exitCode, 1);
}

TEST_F(HostCommandsTest, ParametersAreSetByValueOrByTheTextTheyShow) {
  int exitCode = -1;
  Converse(
      {
          {"set-param-text 43 NOISE", Is("parameter 43 set to 11 (NOISE)")},
          {"get-param 43", Is("parameter 43: 11")},
          {"get-param-text 43", Is("parameter 43 shows: NOISE")},
          {"set-param 43 2", Is("parameter 43 set to 2")},
          {"get-param-text 43", Is("parameter 43 shows: ENV 1")},
          {"set-param-text 43 nothing", Has({"error: parameter 43 shows no \"nothing\""})},
          {"get-param 43", Is("parameter 43: 2")},
          {"set-param 43", Has({"error: set-param takes ID VALUE"})},
          {"get-param x", Has({"error: get-param takes a parameter ID"})},
          {"quit", Is("bye")},
      },
      &exitCode);
  EXPECT_EQ(exitCode, 1);
}

// The end of input ends the commands like "quit".
TEST_F(HostCommandsTest, BadCommandsAnswerWithAnErrorAndTheRestRuns) {
  int exitCode = -1;
  Converse(
      {
          {"bogus", Is("error: unknown editor command \"bogus\" (see vivivi-host --help)")},
          {"click 1", Is("error: click takes X Y and modifiers")},
          {"drag 1 2 3", Is("error: drag takes X1 Y1 X2 Y2 [STEPS] [MODS]")},
          {"wheel 10 10 0", Is("error: wheel takes X Y STEPS (not 0) and modifiers")},
          {"key nokey", Is("error: unknown key \"nokey\"")},
          {"type ab", Is("typed 2 characters")},
          {"key escape", Is("pressed escape")},
          {"wait -5", Is("error: wait takes 0 to 600000 milliseconds")},
          {"wait 10", Is("waited 10 ms")},
          {"sync", Is("synced")},
          {"play", Is("playing")},
          {"stop", Is("stopped")},
      },
      &exitCode);
  EXPECT_EQ(exitCode, 1);
}

TEST_F(HostCommandsTest, TheHelpListsTheEditorCommands) {
  const Result r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* command :
       {"click X Y", "right-click X Y", "double-click X Y", "drag X1 Y1 X2 Y2", "wheel X Y STEPS", "key NAME",
        "type TEXT", "menu PATH", "set-param ID VALUE", "set-param-text ID TEXT", "get-param ID",
        "get-param-text ID", "wait MS", "play, stop"})
    EXPECT_HAS(r.out, command);
}

}  // namespace
