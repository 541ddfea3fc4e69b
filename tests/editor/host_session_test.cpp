// The session the host keeps, on the editor's bundle with its editor
// headless: kept by a run that opens the editor and by no other, restored at
// the next start, written on SIGTERM, SIGINT and SIGHUP; a damaged, cut or
// foreign file set aside under a name of its own and the unit started
// fresh; a second host at once leaves the first one's session alone.
#include <dirent.h>
#include <signal.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "KIT/base64encdec.h"
#include "src/EditorParams.h"
#include "tests/host/host_fixture.h"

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

  // A host that opens its editor, sets the cutoff and renders for hours,
  // its output in name-out.txt and name-err.txt; started once it said it
  // set the cutoff.
  std::unique_ptr<ChildProcess> StartLong(const std::string& name, const std::string& value) {
    ChildProcess::Streams streams;
    streams.outputFile = m_dir + "/" + name + "-out.txt";
    streams.errorFile = m_dir + "/" + name + "-err.txt";
    std::vector<std::string> environment = Environment();
    environment.push_back("XDG_STATE_HOME=" + m_dir + "/state");
    auto host = std::make_unique<ChildProcess>(
        HOST_PROGRAM,
        std::vector<std::string>{m_bundle, "open-editor", "window", "set-param", kCutoff, value, "render",
                                 "100000000"},
        environment, streams);
    const std::string set = "parameter " + std::string(kCutoff) + " set to";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (host->Running() && ReadFile(streams.outputFile).find(set) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return host;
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

}  // namespace
