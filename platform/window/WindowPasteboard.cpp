// Named pasteboards in memory and the workspace opener.
#include "platform/window/WindowPasteboard.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

// The child is started with this process's environment as it stands.
extern char** environ;

const char WmPasteboard::kStringType[] = "public.utf8-plain-text";

namespace {
std::map<std::string, std::unique_ptr<WmPasteboard>>& Boards() {
  // Boards are held through unique_ptr in a map that is never freed, so a reference returned by
  // Named stays valid for the whole process.
  static auto* boards = new std::map<std::string, std::unique_ptr<WmPasteboard>>;  // to process exit
  return *boards;
}
}  // namespace

WmPasteboard& WmPasteboard::General() { return Named("general"); }

// The first call with a name makes its board, and later calls return that same object.
WmPasteboard& WmPasteboard::Named(const std::string& name) {
  auto& boards = Boards();
  auto it = boards.find(name);
  if (it == boards.end())
    it = boards.emplace(name, std::unique_ptr<WmPasteboard>(new WmPasteboard(name))).first;
  return *it->second;
}

// The change counts and bridges stay as they are; Told then reports to the bridge that there is no
// text now.
void WmPasteboard::ResetAll() {
  for (auto& board : Boards()) {
    board.second->m_types.clear();
    board.second->m_data.clear();
    board.second->m_makers.clear();
    board.second->Told();
  }
}

// Repeated types are kept once, in first-seen order, so {"a","b","a"} declares {"a","b"}; all data
// and makers are dropped, and the count grows even when the types are unchanged.
int WmPasteboard::DeclareTypes(const std::vector<std::string>& types) {
  m_types.clear();
  for (const std::string& type : types)
    if (std::find(m_types.begin(), m_types.end(), type) == m_types.end()) m_types.push_back(type);
  m_data.clear();
  m_makers.clear();
  ++m_changeCount;
  Told();
  return m_changeCount;
}

// Data replaces any maker of the type, and the reverse holds in SetDataMaker, so a type has at
// most one source; only the plain-string type is passed on to the bridge.
bool WmPasteboard::SetData(const std::string& type, std::vector<uint8_t> data) {
  if (std::find(m_types.begin(), m_types.end(), type) == m_types.end()) return false;
  m_makers.erase(type);
  m_data[type] = std::move(data);
  if (type == kStringType) Told();
  return true;
}

bool WmPasteboard::SetDataMaker(const std::string& type, std::function<std::vector<uint8_t>()> make) {
  if (std::find(m_types.begin(), m_types.end(), type) == m_types.end() || !make) return false;
  m_data.erase(type);
  m_makers[type] = std::move(make);
  if (type == kStringType) Told();
  return true;
}

// A maker wins over stored data; its result goes into the caller's buffer made, and the returned
// pointer may point into it.
const std::vector<uint8_t>* WmPasteboard::Own(const std::string& type, std::vector<uint8_t>* made) const {
  auto maker = m_makers.find(type);
  if (maker != m_makers.end()) {
    *made = maker->second();
    return made;
  }
  auto it = m_data.find(type);
  return it == m_data.end() ? nullptr : &it->second;
}

bool WmPasteboard::SetString(const std::string& type, const std::string& text) {
  return SetData(type, std::vector<uint8_t>(text.begin(), text.end()));
}

// The bridge is told of the own text only: Changed(nullptr) when the plain-string type has no data
// or maker.
void WmPasteboard::Told() {
  if (!m_bridge) return;
  std::vector<uint8_t> made;
  const std::vector<uint8_t>* own = Own(kStringType, &made);
  if (!own) {
    m_bridge->Changed(nullptr);
    return;
  }
  const std::string text(own->begin(), own->end());
  m_bridge->Changed(&text);
}

// The declared list is adjusted to whose text stands: another program's text adds the plain-string
// type when it was not declared, and kNone removes it even when declared.
std::vector<std::string> WmPasteboard::Types() const {
  std::vector<std::string> types = m_types;
  std::string foreign;
  const Bridge::Holder holder = m_bridge ? m_bridge->ForeignText(&foreign) : Bridge::kOwn;
  const auto text = std::find(types.begin(), types.end(), kStringType);
  if (holder == Bridge::kForeign && text == types.end()) types.push_back(kStringType);
  if (holder == Bridge::kNone && text != types.end()) types.erase(text);
  return types;
}

bool WmPasteboard::DataForType(const std::string& type, std::vector<uint8_t>* data) const {
  // Text another program copied since stands before the pasteboard's own,
  // also when it did not come.
  std::string foreign;
  // Only the plain-string type asks the bridge; other types always read the pasteboard's own data.
  const Bridge::Holder holder =
      type == kStringType && m_bridge ? m_bridge->ForeignText(&foreign) : Bridge::kOwn;
  if (holder == Bridge::kNone) return false;
  if (holder == Bridge::kForeign) {
    data->assign(foreign.begin(), foreign.end());
    return true;
  }
  std::vector<uint8_t> made;
  const std::vector<uint8_t>* own = Own(type, &made);
  if (!own) return false;
  *data = own == &made ? std::move(made) : *own;
  return true;
}

bool WmPasteboard::StringForType(const std::string& type, std::string* text) const {
  std::vector<uint8_t> data;
  if (!DataForType(type, &data)) return false;
  text->assign(data.begin(), data.end());
  return true;
}

// ---- The workspace ------------------------------------------------------------------

namespace WmWorkspace {

namespace {
bool Spawn(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return false;
  // argv needs writable char pointers, so they point into a copy of args that lives until the
  // spawn returns.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The program runs on; its exit is collected on a thread of its own.
  std::thread([child] {
    int status = 0;
    // Waiting on the child reaps it once it exits; the detached thread ends then.
    waitpid(child, &status, 0);
  }).detach();
  return true;
}

bool EndsWithApp(const std::string& name) {
  // The size check needs at least one character before ".app" and lets the comparison start at
  // size-4; case is ignored, so "Foo.APP" counts.
  return name.size() >= 5 && strcasecmp(name.c_str() + name.size() - 4, ".app") == 0;
}

// An argument that cannot be taken for an option of the program.
std::string Safe(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }
}  // namespace

// Spawn by default; tests replace it.
std::function<bool(const std::vector<std::string>& argv)> starter = Spawn;

bool OpenURL(const std::string& url) {
  // A URL starting with '-' is refused rather than prefixed, since "./" would change the address.
  if (url.empty() || url[0] == '-') return false;
  return starter({"xdg-open", url});
}

bool OpenFile(const std::string& path) {
  if (path.empty()) return false;
  // Safe turns "-x" into "./-x" so the opener takes it as a file.
  return starter({"xdg-open", Safe(path)});
}

bool OpenFileWithApplication(const std::string& path, const std::string& application) {
  if (path.empty()) return false;
  // An empty name or one ending in ".app" falls back to the default opener.
  if (application.empty() || EndsWithApp(application)) return OpenFile(path);
  return starter({application, Safe(path)});
}

bool LaunchApplication(const std::string& application) {
  if (application.empty()) return false;
  // "Name.app" names the program "Name".
  const std::string program =
      EndsWithApp(application) ? application.substr(0, application.size() - 4) : application;
  return starter({program});
}

}  // namespace WmWorkspace
