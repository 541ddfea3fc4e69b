// "Replace" when a promised file lands where its name is taken: only a
// plain file is replaced. Over a link, a FIFO or a folder of that name the
// user is told nothing was copied and nothing is written (a link's target
// is left as it was), whether the promise is ours or another program's; a
// writer that writes nothing over a plain file is a failure, and the user's
// file stays as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KIT/winl/winl-wnd-view.h"
#include "platform/window/WindowDrag.h"
#include "platform/window/WindowPanels.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"
#include "wnd_fixture.h"

namespace {

const char kName[] = "Init Bank.syx";
const char kQuestion[] =
    "Copy: An item named \"Init Bank.syx\" already exists in this location. Do you want to replace it with "
    "the "
    "one you're moving?";

int g_writes = 0;
bool g_writerWrites = true;
// The promise's writer: writes the new bank, or (failing) nothing.
void Writer(const char* path) {
  ++g_writes;
  if (g_writerWrites) std::ofstream(path) << "the new bank";
}

class DragReplaceTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(m_temp.Made());
    ASSERT_TRUE(m_elsewhere.Made());
    m_dir = m_temp.Name();
    m_path = m_dir + "/" + kName;
    m_outside = m_elsewhere.Name("outside.syx");
    g_writes = 0;
    g_writerWrites = true;
    m_alerts.clear();
    // The user presses "Replace", then the only button of what follows.
    WmApplication::Shared().modalHook = [this](WmWindow* window) {
      auto* alert = dynamic_cast<WmAlert*>(window);
      ASSERT_NE(alert, nullptr);
      m_alerts.push_back(alert->title + ": " + alert->message());
      alert->Press(alert->buttons().size() == 3 ? 2 : 0);
    };
  }
  void TearDown() override {
    WmApplication::Shared().modalHook = nullptr;
    WINL_DDrop_getDroppedFileTargetPath = nullptr;
    EXPECT_TRUE(m_temp.Remove());
    EXPECT_TRUE(m_elsewhere.Remove());
    WndTest::TearDown();
  }
  // The names of the folder (none hidden).
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(m_dir.c_str())) {
      while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
          names.push_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }

  TempFolder m_temp{"winl-replace-"}, m_elsewhere{"winl-replace-elsewhere-"};
  std::string m_dir, m_path, m_outside;
  std::vector<std::string> m_alerts;
};

// Our promise lands in the folder (the other program's), or another
// program's promise lands in the view's folder: true when a file was
// written and handed on.
bool OurPromiseLands(const std::string& folder, HWND view) {
  WINL_InitiateDragDrop(view, nullptr, (std::string("/banks/") + kName).c_str(), Writer);
  std::string written;
  return WINL_DoDragDrop(folder.c_str(), &written);
}
bool TheirPromiseLands(const std::string& folder, HWND view) {
  static std::string s_folder;
  s_folder = folder;
  WINL_DDrop_getDroppedFileTargetPath = [](const char*) { return s_folder.c_str(); };
  WmDragInfo drag;
  drag.promisedTypes = {"syx"};
  drag.promisedNames = {kName};
  drag.window = WINL_AsView(view)->window();
  drag.location = WmPoint{20, 150};
  drag.writePromised = [folder](const std::string&, const std::string& as) {
    ++g_writes;
    std::ofstream(folder + "/" + (as.empty() ? kName : as)) << "the new bank";
    return std::vector<std::string>{as.empty() ? kName : as};
  };
  return WINL_PerformDragOperation(view, drag);
}

TEST_F(DragReplaceTest, ReplaceOverWhatIsNoFileTellsTheUserAndWritesNothing) {
  HWND view = WINL_CreateWindowView(nullptr, new WmWindow(WmRect{100, 100, 300, 200}, kWmTitled),
                                    reinterpret_cast<DLGPROC>(LoggingProc), 0);
  SetWindowLong(view, GWL_EXSTYLE, 0x10);
  const struct {
    const char* what;
    std::function<int()> make;
    const char* kind;  // as the user is told
    const char* there;
  } cases[] = {
      {"a link to a file elsewhere",
       [&] {
         std::ofstream(m_outside) << "the user's own";
         return symlink(m_outside.c_str(), m_path.c_str());
       },
       "a link", "link"},
      {"a link to nothing", [&] { return symlink(m_outside.c_str(), m_path.c_str()); }, "a link", "link"},
      {"a FIFO", [&] { return mkfifo(m_path.c_str(), 0600); }, "a special file", "special"},
      {"a folder", [&] { return mkdir(m_path.c_str(), 0700); }, "a folder", "folder"},
  };
  const struct {
    const char* whose;
    std::function<bool(const std::string&, HWND)> lands;
  } promises[] = {{"our promise", OurPromiseLands}, {"another program's promise", TheirPromiseLands}};
  for (const auto& c : cases)
    for (const auto& promise : promises) {
      SCOPED_TRACE(std::string(c.what) + ", " + promise.whose);
      unlink(m_path.c_str());
      rmdir(m_path.c_str());
      unlink(m_outside.c_str());
      ASSERT_EQ(c.make(), 0);
      const std::string outside = EntryAt(m_outside);
      m_alerts.clear();
      g_writes = 0;
      EXPECT_FALSE(promise.lands(m_dir, view)) << "nothing was handed on";
      EXPECT_EQ(m_alerts,
                (std::vector<std::string>{kQuestion, std::string("Copy: \"") + kName +
                                                         "\" was not copied: the item of that name in "
                                                         "this location is " +
                                                         c.kind + ", and only a file is replaced."}))
          << "the user is told";
      EXPECT_EQ(g_writes, 0) << "the writer was not asked";
      EXPECT_EQ(EntryAt(m_path), c.there);
      EXPECT_EQ(EntryAt(m_outside), outside) << "the link's target is as it was";
      EXPECT_EQ(Names(), std::vector<std::string>{kName});
    }
}

// "Replace" over a plain file: the file is the writer's when it wrote one;
// a writer that wrote nothing is a failure, the user's file as it was.
TEST_F(DragReplaceTest, AWriterThatWritesNothingOverAFileIsAFailure) {
  HWND view = WINL_CreateWindowView(nullptr, new WmWindow(WmRect{100, 100, 300, 200}, kWmTitled),
                                    reinterpret_cast<DLGPROC>(LoggingProc), 0);
  const struct {
    bool writes;
    bool landed;
    const char* there;
  } cases[] = {
      {true, true, "file: the new bank"},
      {false, false, "file: the user's own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writes ? "writes" : "writes nothing");
    std::ofstream(m_path) << "the user's own";
    g_writerWrites = c.writes;
    g_writes = 0;
    m_alerts.clear();
    EXPECT_EQ(OurPromiseLands(m_dir, view), c.landed);
    EXPECT_EQ(m_alerts, std::vector<std::string>{kQuestion});
    EXPECT_EQ(g_writes, 1);
    EXPECT_EQ(EntryAt(m_path), c.there);
    EXPECT_EQ(Names(), std::vector<std::string>{kName}) << "nothing else left in the folder";
  }
}

}  // namespace
