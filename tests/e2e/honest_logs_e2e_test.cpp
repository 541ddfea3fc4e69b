// A data folder whose files are not what their names promise, as a user's
// machine may hold one: the settings file is a folder, then an empty file;
// the library holds a pipe, a folder, a link to a device, a link to nothing
// and an empty file under bank names beside the factory banks. The host
// program starts the editor headless (nothing is waited on), the user
// chooses another size, and the status lines and the log say what each
// thing is and what became of it; nothing the user has is emptied.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/pipe_watchdog.h"
#include "tests/support/read_file.h"

namespace e2e {
namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

class HonestLogsEndToEnd : public EditorEndToEnd {
 protected:
  std::string Patches() const { return DataFolder() + "/Patches"; }
  std::string Settings() const { return DataFolder() + "/VivivI Editor UI.txt"; }
  std::string LogFile() const { return DataFolder() + "/VivivI Editor LOG.txt"; }
  static bool Has(const std::string& log, const std::string& line) {
    return log.find(line + "\n") != std::string::npos;
  }
};

TEST_F(HonestLogsEndToEnd, OddFilesInTheDataFolderAreNamedForWhatTheyAreAndNothingIsEmptied) {
  namespace fs = std::filesystem;
  std::ofstream(LogFile()).flush();  // the log is on
  // The settings file is a folder.
  ASSERT_EQ(std::remove(Settings().c_str()), 0);
  fs::create_directory(Settings());
  // Bank names that are no banks.
  const std::string pipe = Patches() + "/Pipe.syx";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(Patches() + "/Folder.syx");
  fs::create_symlink("/dev/zero", Patches() + "/Zero.syx");
  fs::create_symlink(Patches() + "/nowhere.syx", Patches() + "/Gone.syx");
  std::ofstream(Patches() + "/Empty.syx").flush();
  PipeWatchdog watchdog(pipe);

  {
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
    ASSERT_TRUE(host.Open()) << "start-up waited on something in the data folder";
    EXPECT_NE(host.OpenLine().find(", 1500x667,"), std::string::npos) << "the default size";
    EXPECT_EQ(host.Command("set-param " + std::to_string(kUserInterfaceSize) + " 2"),
              "parameter " + std::to_string(kUserInterfaceSize) + " set to 2");
    EXPECT_EQ(Trimmed(host.WaitForText(kStatusLine, {"UI.txt"})), "VivivI Editor UI.txt is a folder");
    EXPECT_EQ(Trimmed(host.ParamText(kValueLine)), "Settings not saved");
    EXPECT_EQ(host.Quit(), 0);
  }
  EXPECT_FALSE(watchdog.Fired()) << "the pipe was waited on";

  const std::string log = ReadWholeFile(LogFile());
  const std::string says = "PATCH LIBRARIAN: ";
  EXPECT_TRUE(Has(log, "SETTINGS: " + Settings() + " is a folder, not a file: the default settings are used"))
      << log;
  EXPECT_TRUE(Has(log, "SETTINGS: " + Settings() + " is a folder, not a file: the size change was not saved"))
      << log;
  EXPECT_TRUE(Has(log, says + "skipped " + pipe + ": a pipe, not a bank file")) << log;
  EXPECT_TRUE(Has(log, says + "skipped " + Patches() +
                           "/Folder.syx: a folder, not a bank file (the files in it load as a folder's)"))
      << log;
  EXPECT_TRUE(Has(log, says + "skipped " + Patches() + "/Zero.syx: a device, not a bank file")) << log;
  EXPECT_TRUE(Has(log, says + "skipped file " + Patches() + "/Gone.syx: a link to nothing")) << log;
  EXPECT_TRUE(Has(log, says + "skipped file " + Patches() + "/Empty.syx: empty")) << log;
  for (const char* odd : {"Pipe", "Folder", "Zero", "Gone", "Empty"})
    EXPECT_FALSE(Has(log, says + "loaded file " + Patches() + "/" + odd + ".syx")) << odd;
  EXPECT_NE(log.find(says + "loaded file " + Patches() + "/Factory/"), std::string::npos)
      << "the factory banks beside them loaded\n"
      << log;
  // Each stays what it was.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(Settings())));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Patches() + "/Zero.syx")));
  EXPECT_EQ(fs::file_size(Patches() + "/Empty.syx"), 0u);

  // The folder made way for an empty settings file: the size is saved, with
  // the colour and the first-run state in effect instead of empty lines.
  fs::remove(Settings());
  std::ofstream(Settings()).flush();
  {
    Host host(m_dir, EDITOR_BUNDLE, kWindowCommands);
    ASSERT_TRUE(host.Open());
    EXPECT_EQ(host.Command("set-param " + std::to_string(kUserInterfaceSize) + " 2"),
              "parameter " + std::to_string(kUserInterfaceSize) + " set to 2");
    EXPECT_EQ(Trimmed(host.WaitForText(kStatusLine, {"Window size"})), "Window size LARGE");
    EXPECT_EQ(Trimmed(host.ParamText(kValueLine)), "Applies when the editor opens again");
    EXPECT_EQ(host.Quit(), 0);
  }
  EXPECT_EQ(ReadWholeFile(Settings()), "normal\nlarge\nyes\n\n");

  // Opened again: the size chosen is the editor's.
  Host again(m_dir, EDITOR_BUNDLE, {"open-editor", "window", "editor-commands"});
  ASSERT_TRUE(again.Open());
  EXPECT_NE(again.OpenLine().find(", 1875x"), std::string::npos) << again.OpenLine();
  EXPECT_EQ(again.Quit(), 0);
}

}  // namespace
}  // namespace e2e
