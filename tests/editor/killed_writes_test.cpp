// Each writer of a file the musician keeps, killed between its write and
// the rename that puts the new file in place: the old file stays whole, and
// after the next start no temporary is left beside it. The session is
// written by the host with the editor's bundle, and its next start is the
// host's; the library, the presets and the settings files are written by
// their own writers (killed_writer.cpp), and their next start is the next
// write. A preloaded library (stop_before_rename.cpp) holds the writer at
// the rename and says so in a marker file, with whether the file was synced
// before it; the test kills it then. The file writers' writes are also
// interrupted every other time: a write goes on after an interruption.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "tests/host/host_fixture.h"

namespace {

// The names of a folder's entries.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.insert(entry->d_name);
    closedir(dir);
  }
  return names;
}

class KilledWrites : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    m_keepSessions = true;
    mkdir((m_dir + "/data").c_str(), 0755);
  }

  std::string Marker() const { return m_dir + "/held-at-the-rename"; }

  // The environment that holds a program before it renames a file to name.
  std::vector<std::string> HeldBefore(const std::string& name) const {
    const char* sanitizer = getenv("ASAN_OPTIONS");
    return {std::string("LD_PRELOAD=") + STOP_BEFORE_RENAME, "STOP_BEFORE_RENAME_OF=" + name,
            "STOP_BEFORE_RENAME_MARKER=" + Marker(),
            "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"};
  }

  // What a writer held at the rename was about to rename.
  struct Held {
    std::string temporary;
    bool synced = false;
  };

  // Kills the program once it is held at the rename.
  Held KillAtTheRename(ChildProcess& writer) {
    // The deadline only guards against a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (access(Marker().c_str(), F_OK) != 0 && writer.Running() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string marker = ReadFile(Marker());
    kill(writer.Pid(), SIGKILL);  // the program this test started, by its id
    EXPECT_EQ(writer.Wait(), 128 + SIGKILL) << "the writer ended before its rename";
    unlink(Marker().c_str());
    const size_t end = marker.find('\n');
    return {marker.substr(0, end), end != std::string::npos && marker.compare(end, 8, "\nsynced\n") == 0};
  }

  // Runs a writer of killed_writer.cpp to its end, every other write of its
  // temporaries interrupted; its exit code.
  static int Write(const std::string& kind, const std::string& path, const std::string& text,
                   const std::vector<std::string>& environment) {
    ChildProcess writer(KILLED_WRITER, {kind, path, text}, environment);
    return writer.Wait();
  }
};

TEST_F(KilledWrites, ASessionWriteKilledAtItsRenameLeavesTheSessionAndTheNextStartNoTemporary) {
  const std::vector<std::string> editor = {"VIVIVI_VIEW=headless", "VIVIVI_DATA_DIR=" + m_dir + "/data"};
  const std::string folder = m_dir + "/state/vivivi-host", session = folder + "/VivivI.session";
  ASSERT_EQ(Run({m_bundle, "open-editor", "window", "set-param", "39", "100"}, editor).exitCode, 0);
  const std::string kept = ReadFile(session);
  ASSERT_NE(kept.find("<plist"), std::string::npos) << "no session was kept";

  std::vector<std::string> heldHost = HeldBefore("VivivI.session");
  heldHost.insert(heldHost.end(), editor.begin(), editor.end());
  const std::unique_ptr<ChildProcess> host =
      Start({m_bundle, "open-editor", "window", "set-param", "39", "20"}, heldHost);
  const Held held = KillAtTheRename(*host);
  const std::string& temporary = held.temporary;
  EXPECT_EQ(ReadFile(session), kept) << "the session is not the one written before";
  EXPECT_NE(ReadFile(temporary).find("</plist>"), std::string::npos)
      << "the write was not whole: " << temporary;
  EXPECT_TRUE(held.synced) << "renamed before it was on disk";

  const Result next = Run({m_bundle, "open-editor", "window", "get-param", "39"}, editor);
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_HAS(next.out, "parameter 39: 100");
  EXPECT_HAS(next.err, "removed the temporary " + temporary);
  EXPECT_EQ(Entries(folder), (std::set<std::string>{"VivivI.session", "VivivI.session.lock"}));
}

// Each file writer goes on after interrupted writes, syncs its temporary
// before the rename, and its next write removes the killed one's temporary
// and keeps the file's permissions.
TEST_F(KilledWrites, AFileWriteKilledAtItsRenameLeavesTheOldFileAndTheNextWriteNoTemporary) {
  const struct {
    const char* kind;
    const char* file;
  } kWriters[] = {{"library", "My Bank.vrn"}, {"presets", "sound.fxp"}, {"settings", "settings.ini"}};
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.kind);
    const std::string folder = m_dir + "/" + w.kind, file = folder + "/" + w.file;
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string interrupted = std::string("INTERRUPT_WRITES_OF=") + w.file;
    ASSERT_EQ(Write(w.kind, file, "old", {interrupted}), 0) << "an interrupted write ended the save";
    const std::string old = ReadFile(file);
    ASSERT_NE(old.find("old"), std::string::npos);

    std::vector<std::string> held = HeldBefore(w.file);
    held.push_back(interrupted);
    ChildProcess writer(KILLED_WRITER, {w.kind, file, "new"}, held);
    const Held at = KillAtTheRename(writer);
    EXPECT_EQ(ReadFile(file), old) << "the old file is not whole";
    EXPECT_NE(ReadFile(at.temporary).find("new"), std::string::npos)
        << "the write was not done: " << at.temporary;
    EXPECT_TRUE(at.synced) << "renamed before it was on disk";

    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(Write(w.kind, file, "next", {interrupted}), 0);
    EXPECT_NE(ReadFile(file).find("next"), std::string::npos);
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0, 0640u) << "the permissions changed";
    EXPECT_EQ(Entries(folder), (std::set<std::string>{w.file})) << "a temporary was left";
  }
}

}  // namespace
