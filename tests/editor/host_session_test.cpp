// The session the host keeps, on the editor's bundle with its editor
// headless: kept by a run that opens the editor and by no other, restored at
// the next start, written on SIGTERM, SIGINT and SIGHUP; a damaged, cut or
// foreign file set aside under a name of its own and the unit started
// fresh; a second host at once leaves the first one's session alone.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "KIT/base64encdec.h"
#include "src/EditorParams.h"
#include "tests/host/host_fixture.h"
#include "tests/support/pipe_watchdog.h"

namespace {

const char* const kCutoff = "39";
static_assert(kFilterCutoff == 39, "the cutoff's number");

class SessionTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    mkdir((m_dir + "/data").c_str(), 0755);
    m_keepSessions = true;
  }

  std::string Folder() const { return m_dir + "/state/vivivi-host"; }
  std::string SessionFile() const { return Folder() + "/VivivI.session"; }
  std::vector<std::string> Environment() const {
    return {"VIVIVI_VIEW=headless", "VIVIVI_DATA_DIR=" + m_dir + "/data"};
  }

  // The host with its editor headless and these actions after open-editor.
  Result RunWithEditor(const std::vector<std::string>& actions) {
    std::vector<std::string> arguments = {m_bundle, "open-editor", "window"};
    arguments.insert(arguments.end(), actions.begin(), actions.end());
    return Run(arguments, Environment());
  }

  // The host with its editor headless and these actions after open-editor,
  // its output in name-out.txt and name-err.txt. bound: the files'
  // permissions bind it also when the tests run as the superuser (who
  // passes them).
  std::unique_ptr<ChildProcess> Launch(const std::string& name, const std::vector<std::string>& actions,
                                       bool bound) {
    ChildProcess::Streams streams;
    streams.outputFile = m_dir + "/" + name + "-out.txt";
    streams.errorFile = m_dir + "/" + name + "-err.txt";
    std::vector<std::string> environment = Environment();
    environment.push_back("XDG_STATE_HOME=" + m_dir + "/state");
    std::vector<std::string> arguments = {m_bundle, "open-editor", "window"};
    arguments.insert(arguments.end(), actions.begin(), actions.end());
    if (!bound || geteuid() != 0)
      return std::make_unique<ChildProcess>(HOST_PROGRAM, arguments, environment, streams);
    arguments.insert(arguments.begin(), {"--bounding-set=-dac_override,-dac_read_search", HOST_PROGRAM});
    return std::make_unique<ChildProcess>("/usr/bin/setpriv", arguments, environment, streams);
  }
  // RunWithEditor bound by the files' permissions.
  Result RunBound(const std::vector<std::string>& actions) {
    const std::unique_ptr<ChildProcess> host = Launch("bound", actions, true);
    Result result;
    result.exitCode = host->Wait();
    result.out = ReadFile(m_dir + "/bound-out.txt");
    result.err = ReadFile(m_dir + "/bound-err.txt");
    return result;
  }

  // A host that opens its editor, sets the cutoff and renders for hours,
  // its output in name-out.txt and name-err.txt; started once it said it
  // set the cutoff.
  std::unique_ptr<ChildProcess> StartLong(const std::string& name, const std::string& value,
                                          bool bound = false) {
    std::unique_ptr<ChildProcess> host =
        Launch(name, {"set-param", kCutoff, value, "render", "100000000"}, bound);
    const std::string outputFile = m_dir + "/" + name + "-out.txt";
    const std::string set = "parameter " + std::string(kCutoff) + " set to";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (host->Running() && ReadFile(outputFile).find(set) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return host;
  }

  // The cutoff of a fresh editor.
  std::string FreshCutoff() {
    const std::string said = Run({"--no-session", m_bundle, "get-param", kCutoff}, Environment()).out;
    const size_t at = said.find("parameter 39: ");
    return at == std::string::npos ? std::string("?") : said.substr(at + 14, said.find('\n', at) - at - 14);
  }

  // The files of the session's folder whose names begin with prefix.
  std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    if (DIR* dir = opendir(Folder().c_str())) {
      while (const dirent* entry = readdir(dir))
        if (std::string(entry->d_name).rfind(prefix, 0) == 0) found.push_back(entry->d_name);
      closedir(dir);
    }
    return found;
  }
};

TEST_F(SessionTest, ARunThatOpensTheEditorKeepsTheSessionForTheNext) {
  Result r = RunWithEditor({"set-param", kCutoff, "100"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_HAS(r.out, "session: none kept yet in " + SessionFile() + ": the editor starts fresh");
  EXPECT_HAS(r.out, "session saved to " + SessionFile());

  r = RunWithEditor({"get-param", kCutoff});
  EXPECT_HAS(r.out, "session restored from " + SessionFile());
  EXPECT_HAS(r.out, "parameter 39: 100");
  const std::string kept = ReadFile(SessionFile());

  // A run without the editor, and one started without the session, neither
  // restore it nor write it.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"no editor", {m_bundle, "set-param", kCutoff, "3", "get-param", kCutoff}, Environment()},
      {"--no-session",
       {"--no-session", m_bundle, "open-editor", "window", "set-param", kCutoff, "3", "get-param", kCutoff},
       Environment()},
  };
  for (const Case& c : cases) {
    r = Run(c.arguments, c.environment);
    EXPECT_EQ(r.exitCode, 0) << c.what;
    EXPECT_EQ(("\n" + r.out).find("\nsession"), std::string::npos) << c.what << ": " << r.out;
    EXPECT_EQ(ReadFile(SessionFile()), kept) << c.what;
  }
  r = RunWithEditor({"get-param", kCutoff});
  EXPECT_HAS(r.out, "parameter 39: 100");
}

TEST_F(SessionTest, ASignalThatEndsTheHostWritesTheSessionFirst) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string value = std::to_string(signal + 50);
    std::unique_ptr<ChildProcess> host = StartLong("signalled", value);
    ASSERT_TRUE(host->Running()) << ReadFile(m_dir + "/signalled-err.txt");
    kill(host->Pid(), signal);  // the host this test started, by its id
    EXPECT_EQ(host->Wait(), 128 + signal);
    EXPECT_HAS(ReadFile(m_dir + "/signalled-out.txt"), "session saved to " + SessionFile() + " on ");
    const Result r = RunWithEditor({"get-param", kCutoff});
    EXPECT_HAS(r.out, "parameter 39: " + value);
  }
}

// The restore says when the session was written: the hour and minute on
// the day it was written, with the day before that, and the year in an
// earlier year (local times, as the file's time gives them).
TEST_F(SessionTest, ARestoreSaysWhenTheSessionWasWritten) {
  ASSERT_EQ(RunWithEditor({"set-param", kCutoff, "100"}).exitCode, 0);
  const time_t now = time(nullptr);
  tm today{};
  localtime_r(&now, &today);
  // The same moment of a given day and time, in local time.
  const auto at = [&today](int year, int month, int day, int hour, int minute) {
    tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_isdst = -1;
    return mktime(&moment);
  };
  char hourAndMinute[16];
  strftime(hourAndMinute, sizeof hourAndMinute, "%H:%M", &today);
  struct Case {
    const char* what;
    time_t written;
    std::string said;
  };
  std::vector<Case> cases = {
      {"today", now, hourAndMinute},
      {"an earlier year", at(2021, 3, 5, 9, 7), "5 Mar 2021 09:07"},
      {"the last day of an earlier year", at(2020, 12, 31, 23, 59), "31 Dec 2020 23:59"}};
  // Another day of this year, when this is not its first.
  if (today.tm_yday > 0)
    cases.push_back({"New Year's Day", at(today.tm_year + 1900, 1, 1, 0, 7), "1 Jan 00:07"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const utimbuf times{c.written, c.written};
    ASSERT_EQ(utime(SessionFile().c_str(), &times), 0);
    const Result r = RunWithEditor({"get-param", kCutoff});
    EXPECT_HAS(r.out, "session restored from " + SessionFile() + ", written " + c.said + "\n");
  }
}

// Each kind of bad file is set aside whole under a name that says why,
// beside files of the names it would have taken (never one of them), and
// the unit starts fresh: also after a state whose first values it had
// read before the cut.
TEST_F(SessionTest, ABadSessionFileIsSetAsideAndTheUnitStartsFresh) {
  ASSERT_EQ(RunWithEditor({"set-param", kCutoff, "100"}).exitCode, 0);
  const std::string good = ReadFile(SessionFile());
  const size_t data = good.find("<data>") + 6;
  const std::string text = good.substr(data, good.find("</data>") - data);
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string changed = good;
    const size_t at = changed.find(from);
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  // The chunk cut inside its parameters, behind the cutoff: the unit reads
  // the cutoff, then refuses the rest.
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(KIT_Base64Decode(text.data(), text.size(), &chunk));
  chunk.resize(chunk.size() - 137 * 8 + (kFilterCutoff + 1) * 8 + 3);
  const std::string cut = KIT_Base64Encode(chunk.data(), chunk.size());
  const std::string subtype = std::to_string(('k' << 24) | ('z' << 16) | ('r' << 8) | 'n');  // "kzrn"
  const struct {
    const char* what;
    std::string file;
    const char* kind;
    const char* said;
  } cases[] = {
      {"not a property list", "hello", "damaged", "is damaged (not a saved state: not XML"},
      {"cut", good.substr(0, good.size() / 2), "damaged", "is damaged"},
      {"another plug-in's", replaced("<integer>" + subtype + "</integer>", "<integer>1</integer>"), "foreign",
       "is foreign (not a saved state of"},
      {"a chunk cut inside its parameters", replaced(text, cut), "damaged",
       "is damaged (the unit refused the saved state"},
  };
  // What a fresh editor holds.
  const std::string fresh = [&] {
    const std::string said = Run({"--no-session", m_bundle, "get-param", kCutoff}, Environment()).out;
    const size_t at = said.find("parameter 39: ");
    return at == std::string::npos ? std::string("?") : said.substr(at + 14, said.find('\n', at) - at - 14);
  }();
  ASSERT_NE(fresh, "100");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the names the host would take in the next minutes.
    const std::string prefix = "VivivI.session." + std::string(c.kind) + "-";
    std::vector<std::string> taken;
    for (int second = 0; second < 180; ++second) {
      const time_t then = time(nullptr) + second;
      tm local{};
      localtime_r(&then, &local);
      char stamp[32] = {0};
      strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
      taken.push_back(prefix + stamp);
      WriteFile(Folder() + "/" + taken.back(), "taken");
    }
    WriteFile(SessionFile(), c.file);

    const Result r = RunWithEditor({"get-param", kCutoff});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_HAS(r.err, c.said);
    EXPECT_HAS(r.err, "the editor starts fresh");
    EXPECT_HAS(r.out, "parameter 39: " + fresh);
    std::string aside;
    for (const std::string& name : FilesStartingWith(prefix))
      if (ReadFile(Folder() + "/" + name) != "taken") aside = name;
    ASSERT_FALSE(aside.empty()) << "the file was not set aside";
    EXPECT_EQ(aside.substr(aside.size() - 2), "-2") << aside;
    EXPECT_EQ(ReadFile(Folder() + "/" + aside), c.file);
    EXPECT_HAS(r.err, "set aside as " + Folder() + "/" + aside);
    for (const std::string& name : taken) EXPECT_EQ(ReadFile(Folder() + "/" + name), "taken") << name;
    // The run keeps a session of its own again.
    EXPECT_HAS(ReadFile(SessionFile()), "<plist");
    for (const std::string& name : FilesStartingWith(prefix)) unlink((Folder() + "/" + name).c_str());
  }
}

TEST_F(SessionTest, ASecondHostAtOnceLeavesTheFirstOnesSessionAndSaysSo) {
  std::unique_ptr<ChildProcess> first = StartLong("first", "33");
  ASSERT_TRUE(first->Running()) << ReadFile(m_dir + "/first-err.txt");

  const Result second = RunWithEditor({"set-param", kCutoff, "77"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_HAS(second.err, "the session " + SessionFile() + " is held by another host (process " +
                             std::to_string(first->Pid()) + "): this run restores none and keeps none");
  EXPECT_EQ(second.out.find("session saved"), std::string::npos) << second.out;

  kill(first->Pid(), SIGTERM);  // the host this test started, by its id
  EXPECT_EQ(first->Wait(), 128 + SIGTERM);
  const Result after = RunWithEditor({"get-param", kCutoff});
  EXPECT_HAS(after.out, "parameter 39: 33");
}

// The lock is written to: anything there but a file of its own (a link, a
// second name of another file, a folder, a pipe) is refused and never
// written through or waited on. The run says so and keeps no session, but
// still restores the one there.
TEST_F(SessionTest, ALockThatIsNoFileOfItsOwnIsRefusedAndNothingIsWrittenThroughIt) {
  ASSERT_EQ(RunWithEditor({"set-param", kCutoff, "100"}).exitCode, 0);
  const std::string kept = ReadFile(SessionFile());
  const std::string lock = SessionFile() + ".lock", notes = m_dir + "/notes.txt",
                    nothing = m_dir + "/nothing";
  const struct {
    const char* what;
    std::function<int()> make;
    const char* said;
  } cases[] = {
      {"a link to a file", [&] { return symlink(notes.c_str(), lock.c_str()); },
       "is a link, not a lock file"},
      {"a link to nothing", [&] { return symlink(nothing.c_str(), lock.c_str()); },
       "is a link, not a lock file"},
      {"a second name of a file", [&] { return link(notes.c_str(), lock.c_str()); },
       "is a file of other names too"},
      {"a folder", [&] { return mkdir(lock.c_str(), 0700); }, "is a folder, not a lock file"},
      {"a pipe", [&] { return mkfifo(lock.c_str(), 0600); }, "is not a lock file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(lock);
    WriteFile(notes, "my notes\n");
    ASSERT_EQ(c.make(), 0);
    PipeWatchdog watchdog(lock);
    const Result r = RunWithEditor({"get-param", kCutoff, "set-param", kCutoff, "7"});
    EXPECT_FALSE(watchdog.Fired()) << "the lock was waited on";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_HAS(r.err, "\"" + lock + "\" " + c.said);
    EXPECT_HAS(r.err, "this run keeps no session");
    EXPECT_HAS(r.out, "parameter 39: 100");
    EXPECT_EQ(ReadFile(notes), "my notes\n") << "written through the lock";
    EXPECT_FALSE(std::filesystem::exists(nothing)) << "made through the lock";
    EXPECT_EQ(ReadFile(SessionFile()), kept) << "a run without the lock wrote the session";
  }
}

// A session the host cannot read (too large, not the user's to read, a
// pipe) is set aside as a damaged one is, never waited on, and the run
// keeps a new one.
TEST_F(SessionTest, ASessionThatCannotBeReadIsSetAsideAndTheRunKeepsANewOne) {
  const std::string fresh = FreshCutoff();
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* said;
  } cases[] = {
      {"too large",
       [](const std::string& file) {
         WriteFile(file, "<?xml version=\"1.0\"?>");
         ASSERT_EQ(truncate(file.c_str(), (65 << 20) + 1), 0);
       },
       "is too large for a saved state"},
      {"not the user's to read",
       [](const std::string& file) {
         WriteFile(file, "<?xml version=\"1.0\"?>");
         ASSERT_EQ(chmod(file.c_str(), 0), 0);
       },
       "Permission denied"},
      {"a pipe", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "not a file"},
  };
  ASSERT_EQ(RunWithEditor({"set-param", kCutoff, "100"}).exitCode, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SessionFile());
    c.make(SessionFile());
    struct stat made {};
    ASSERT_EQ(lstat(SessionFile().c_str(), &made), 0);
    PipeWatchdog watchdog(SessionFile());
    const Result r = RunBound({"get-param", kCutoff});
    EXPECT_FALSE(watchdog.Fired()) << "the session was waited on";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_HAS(r.err, "the session file " + SessionFile() + " cannot be read (");
    EXPECT_HAS(r.err, c.said);
    EXPECT_HAS(r.err, "set aside as " + Folder() + "/VivivI.session.damaged-");
    EXPECT_HAS(r.out, "parameter 39: " + fresh);
    const std::vector<std::string> aside = FilesStartingWith("VivivI.session.damaged-");
    ASSERT_EQ(aside.size(), 1u) << "not set aside";
    struct stat moved {};
    ASSERT_EQ(lstat((Folder() + "/" + aside[0]).c_str(), &moved), 0);
    EXPECT_EQ(moved.st_ino, made.st_ino) << "what was set aside is not the session file";
    EXPECT_HAS(ReadFile(SessionFile()), "<plist");  // the run kept a new one
    std::filesystem::remove(Folder() + "/" + aside[0]);
  }
}

// A state folder the user keeps read-only still gives the session in it;
// the run says it keeps none. Such a run holds no lock: a second one
// beside it is not told the session is in use.
TEST_F(SessionTest, AReadOnlyStateFolderStillGivesItsSessionAndARunKeepingNoneHoldsNoLock) {
  ASSERT_EQ(RunWithEditor({"set-param", kCutoff, "100"}).exitCode, 0);
  const std::string kept = ReadFile(SessionFile());
  ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
  std::unique_ptr<ChildProcess> first = StartLong("first", "33", /*bound*/ true);
  EXPECT_TRUE(first->Running()) << ReadFile(m_dir + "/first-err.txt");
  const Result second = RunBound({"get-param", kCutoff, "set-param", kCutoff, "7"});
  kill(first->Pid(), SIGTERM);  // the host this test started, by its id
  EXPECT_EQ(first->Wait(), 128 + SIGTERM);
  ASSERT_EQ(chmod(Folder().c_str(), 0755), 0);

  for (const std::string& err : {ReadFile(m_dir + "/first-err.txt"), second.err}) {
    EXPECT_HAS(err, "cannot write in the folder \"" + Folder() + "\"");
    EXPECT_HAS(err, "this run keeps no session");
    EXPECT_EQ(err.find("held by another host"), std::string::npos) << err;
  }
  EXPECT_HAS(ReadFile(m_dir + "/first-out.txt"), "session restored from " + SessionFile());
  EXPECT_HAS(second.out, "parameter 39: 100");
  EXPECT_EQ(ReadFile(SessionFile()), kept);
}

// The temporaries that killed writes of the session left go at the next
// start of a host that keeps it: only ours, and none a write holds; a host
// that leaves the session to another touches none.
TEST_F(SessionTest, TheTemporariesOfKilledWritesGoAtTheNextStartAndNoOneElses) {
  ASSERT_EQ(RunWithEditor({"set-param", kCutoff, "100"}).exitCode, 0);
  const std::string kept = ReadFile(SessionFile());
  const struct {
    const char* name;
    std::string content;
    bool stays;
  } entries[] = {
      {"VivivI.session.Ab12Cd", kept, false},         {"VivivI.session.xY9zzz", "", false},
      {".VivivI.session.saving-Ab12Cd", kept, false}, {"VivivI.session.held00", kept, true},
      {"VivivI.session.Ab12C", "mine", true},         {"VivivI.session.notes-1", "mine", true},
      {"Other.session.Ab12Cd", "mine", true},
  };
  // A host beside one that keeps the session leaves them all.
  std::unique_ptr<ChildProcess> first = StartLong("first", "100");
  ASSERT_TRUE(first->Running()) << ReadFile(m_dir + "/first-err.txt");
  for (const auto& e : entries) WriteFile(Folder() + "/" + e.name, e.content);
  const int held = open((Folder() + "/VivivI.session.held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);  // a write at work holds its temporary
  EXPECT_EQ(RunWithEditor({"get-param", kCutoff}).exitCode, 0);
  for (const auto& e : entries)
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/" + e.name))
        << e.name << " removed beside a keeping host";
  kill(first->Pid(), SIGKILL);  // the host this test started, by its id: it writes nothing more
  EXPECT_EQ(first->Wait(), 128 + SIGKILL);

  const Result r = RunWithEditor({"get-param", kCutoff});
  close(held);
  EXPECT_HAS(r.out, "parameter 39: 100");
  for (const auto& e : entries) {
    EXPECT_EQ(std::filesystem::exists(Folder() + "/" + e.name), e.stays) << e.name;
    if (!e.stays) {
      EXPECT_HAS(r.err, "removed the temporary " + Folder() + "/" + e.name);
    }
  }
}

}  // namespace
