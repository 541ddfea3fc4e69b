// Writing a file whole: what stands at the target decides whether it is
// replaced (a file keeps its permissions, a link stays a link or gives way
// as asked, a read-only file, a folder or a pipe is refused untouched), a
// write never leaves its temporary behind, and the temporaries of killed
// writes of the target go before the next write while one a running write
// holds stays.
#include "KIT/wholefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "tests/support/pipe_watchdog.h"
#include "tests/support/temp_folder_fixture.h"

namespace {

// Adds to the temporary-folder fixture two probes: which leftover temporaries sit in the folder,
// and what kind of entry stands at a path without following links.
class WholeFileTest : public TempFolderTest {
 protected:
  // The names of the folder's entries that have the temporaries' form.
  std::set<std::string> temporaries() const {
    std::set<std::string> found;
    // The iterator lists only the folder's top level, and KIT_IsWholeFileTemporary alone decides
    // which names count.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
      if (KIT_IsWholeFileTemporary(entry.path().filename().string())) found.insert(entry.path().filename());
    return found;
  }
  static mode_t modeOf(const std::filesystem::path& file) {
    struct stat info {};
    // lstat reports a link as a link rather than as its target; a path it cannot read gives 0,
    // which matches no file type, so every S_IS check on it fails.
    return ::lstat(file.c_str(), &info) == 0 ? info.st_mode : 0;
  }
};

TEST_F(WholeFileTest, WhatStandsAtTheTargetDecidesTheWrite) {
  const std::string bytes = "new bytes";
  const struct {
    const char* why;
    bool replace, followLinks;
    std::function<void(const std::filesystem::path& target)> before;
    const char* refusal;  // null: written
    std::function<void(const std::filesystem::path& target)> after;
  } kCases[] = {
      {"nothing there", true, false, nullptr, nullptr,
       [&](const std::filesystem::path& t) {
         // S_IFREG is part of the expected value, so the check also fails if anything but a plain
         // file was left at the target.
         EXPECT_EQ(modeOf(t), S_IFREG | 0600) << "not a new file's mode";
       }},
      {"a file of its own mode", true, false,
       [](const std::filesystem::path& t) {
         // The mode 0640 differs from newFileMode 0600, so a replaced file that got the new-file
         // mode would fail the after check.
         writeFile(t, "old");
         ::chmod(t.c_str(), 0640);
       },
       nullptr, [&](const std::filesystem::path& t) { EXPECT_EQ(modeOf(t), S_IFREG | 0640); }},
      {"a link, followed", true, true,
       [this](const std::filesystem::path& t) {
         writeFile(path("linked"), "old");
         ASSERT_EQ(::symlink(path("linked").c_str(), t.c_str()), 0);
       },
       nullptr,
       [&](const std::filesystem::path& t) {
         // With followLinks the link survives and the bytes land in the file it names.
         EXPECT_TRUE(S_ISLNK(modeOf(t))) << "the link is gone";
         EXPECT_EQ(readFile(path("linked")), bytes);
       }},
      {"a link, not followed", true, false,
       [this](const std::filesystem::path& t) {
         writeFile(path("linked"), "old");
         ASSERT_EQ(::symlink(path("linked").c_str(), t.c_str()), 0);
       },
       nullptr,
       [&](const std::filesystem::path& t) {
         // Without followLinks the link itself gives way to a plain file, and the file it named
         // keeps "old".
         EXPECT_TRUE(S_ISREG(modeOf(t)));
         EXPECT_EQ(readFile(path("linked")), "old") << "written through the link";
       }},
      {"a file nobody may write", true, false,
       [](const std::filesystem::path& t) {
         // Mode 0444 lets nobody write, so the write is refused and the old bytes stay.
         writeFile(t, "old");
         ::chmod(t.c_str(), 0444);
       },
       "the file is read-only", [](const std::filesystem::path& t) { EXPECT_EQ(readFile(t), "old"); }},
      {"a folder", true, false,
       [](const std::filesystem::path& t) { ASSERT_EQ(::mkdir(t.c_str(), 0755), 0); }, "not a file",
       [](const std::filesystem::path& t) { EXPECT_TRUE(S_ISDIR(modeOf(t))); }},
      {"a pipe", true, true, [](const std::filesystem::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); },
       "not a file", [](const std::filesystem::path& t) { EXPECT_TRUE(S_ISFIFO(modeOf(t))); }},
      {"only new, nothing there", false, false, nullptr, nullptr, nullptr},
      {"only new, a file there", false, false, [](const std::filesystem::path& t) { writeFile(t, "old"); },
       "a file of that name exists", [](const std::filesystem::path& t) { EXPECT_EQ(readFile(t), "old"); }},
      {"only new, a link to nothing", false, true,
       [this](const std::filesystem::path& t) {
         // The link names nothing, yet with replace off it still counts as an existing name; the
         // after check shows nothing was written through it.
         ASSERT_EQ(::symlink(path("nowhere").c_str(), t.c_str()), 0);
       },
       "a file of that name exists",
       [this](const std::filesystem::path&) { EXPECT_FALSE(std::filesystem::exists(path("nowhere"))); }},
  };
  int round = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Each case gets its own target, so a folder, pipe or link left by one case never stands in
    // the next case's way.
    const std::filesystem::path target = path("target-" + std::to_string(++round));
    // Both link cases create "linked", so it is cleared before each case.
    std::filesystem::remove(path("linked"));
    if (c.before) c.before(target);
    KIT_WholeFileWrite how;
    how.replace = c.replace;
    how.followLinks = c.followLinks;
    how.newFileMode = 0600;
    std::string reason;
    // The watchdog is set up before the write and checked for every case, not only the pipe case.
    PipeWatchdog watchdog(target.string());
    const bool written = KIT_WriteFileWhole(target.string(), bytes.data(), bytes.size(), how, &reason);
    EXPECT_FALSE(watchdog.Fired()) << "a pipe was waited on";
    if (c.refusal) {
      EXPECT_FALSE(written);
      EXPECT_EQ(reason, c.refusal);
    } else {
      EXPECT_TRUE(written) << reason;
      EXPECT_EQ(readFile(target), bytes);
    }
    if (c.after) c.after(target);
    // Checked after refused writes too; on failure, begin() names one of the leftover temporaries.
    EXPECT_TRUE(temporaries().empty()) << "a temporary was left: " << *temporaries().begin();
  }
}

// A killed write's temporary of the target goes, whatever it is (a link as
// a name only); a running write's (held), another target's, and names of
// another form stay.
TEST_F(WholeFileTest, TheTargetsStaleTemporariesGoBeforeTheWrite) {
  writeFile(path("victim"), "someone's");
  const struct {
    const char* name;
    bool stays;
  } kEntries[] = {
      {".bank.vrn.saving-Ab12Cd", false}, {".bank.vrn.saving-zz0000", false},
      {".bank.vrn.saving-link00", false}, {".bank.vrn.saving-held00", true},
      {".other.vrn.saving-Ab12Cd", true}, {".bank.vrn.saving-Ab12C", true},
      {"bank.vrn.saving-Ab12Cd", true},   {".bank.vrn.backup", true},
  };
  // The link entry is made as a symlink below, not as a file.
  for (const auto& e : kEntries)
    if (std::string(e.name).find("link") == std::string::npos) writeFile(path(e.name), "half a bank");
  ASSERT_EQ(::symlink(path("victim").c_str(), path(".bank.vrn.saving-link00").c_str()), 0);
  ::chmod(path(".bank.vrn.saving-zz0000").c_str(), 0400);
  // An exclusive flock on this temporary stands for a write still running, so this temporary must
  // survive the cleanup.
  const int held = ::open(path(".bank.vrn.saving-held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::string reason;
  // Default options; the temporaries are cleared before this write of bank.vrn, and the lock is
  // dropped only after the write returns.
  EXPECT_TRUE(KIT_WriteFileWhole(path("bank.vrn").string(), "bank", 4, KIT_WholeFileWrite(), &reason))
      << reason;
  ::close(held);
  for (const auto& e : kEntries)
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path(e.name))), e.stays) << e.name;
  EXPECT_EQ(readFile(path("victim")), "someone's");
  EXPECT_EQ(readFile(path("bank.vrn")), "bank");
}

}  // namespace
