// Drops from other programs: the windows that take them, the target's
// messages, the files offered or promised and the direct-save exchange.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowDragX.h"
#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window/WindowDragXShared.h"

namespace WmXdnd {

namespace {
// How long a target waits for a promised file while its source still
// runs the drag (its user may be answering a question meanwhile).
int g_promisePatienceMs = kFinishMs;
}  // namespace

bool Xdnd::Register(WmWindow* window, Window toplevel) {
  if (!toplevel || m_windows.count(toplevel)) return false;
  Display* d = WmXConnection::Acquire();
  if (!d) return false;
  Use(d);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;  // pieces of incremental transfers
  const Window proxy = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  const long version = kVersion;
  const long proxyId = static_cast<long>(proxy);
  for (Window w : {toplevel, proxy}) {
    XChangeProperty(d, w, m_atoms->aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XChangeProperty(d, w, m_atoms->proxy, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&proxyId), 1);
  }
  XFlush(d);

  m_windows[toplevel] = Entry{window, proxy};
  // Messages come to the proxy naming the toplevel (or, from a source that
  // reads no proxy, the proxy itself).
  for (Window w : {toplevel, proxy})
    WmXConnection::Watch(w, [this, toplevel](XEvent* event) { OnTargetMessage(event, toplevel); });
  return true;
}

void Xdnd::Unregister(Window toplevel) {
  auto found = m_windows.find(toplevel);
  if (found == m_windows.end()) return;
  if (m_incoming && m_incoming->toplevel == toplevel) EndIncoming();
  Display* d = m_display;
  WmXConnection::Unwatch(found->second.proxy);
  WmXConnection::Unwatch(toplevel);
  XDestroyWindow(d, found->second.proxy);
  // The toplevel may be gone already; its properties go with it then.
  const unsigned long mark = WmXConnection::Mark();
  XDeleteProperty(d, toplevel, m_atoms->aware);
  XDeleteProperty(d, toplevel, m_atoms->proxy);
  WmXConnection::FailedSince(mark);
  m_windows.erase(found);
  WmXConnection::Release();
}

void Xdnd::OnTargetMessage(XEvent* event, Window toplevel) {
  if (event->type != ClientMessage || event->xclient.format != 32) return;
  const XClientMessageEvent& m = event->xclient;
  const Atoms& a = *m_atoms;
  if (m.message_type == a.enter) {
    Enter(m, toplevel);
    return;
  }
  // The other messages belong to the drag that entered, from its source.
  if (!m_incoming || static_cast<Window>(m.data.l[0]) != m_incoming->source) return;
  if (m.message_type == a.position) {
    Position(m);
  } else if (m.message_type == a.leave) {
    m_incoming->tracker.Leave(m_incoming->info);
    EndIncoming();
  } else if (m.message_type == a.drop) {
    Drop(m);
  }
}

void Xdnd::Enter(const XClientMessageEvent& m, Window toplevel) {
  EndIncoming();
  auto found = m_windows.find(toplevel);
  if (found == m_windows.end() || !WmIsLive(found->second.window)) return;
  const Atoms& a = *m_atoms;
  m_incoming = new Incoming;
  m_incoming->source = static_cast<Window>(m.data.l[0]);
  m_incoming->toplevel = toplevel;
  m_incoming->window = found->second.window;
  std::vector<Atom> types;
  if (m.data.l[1] & 1) {
    Atom type;
    int format;
    std::vector<unsigned char> bytes;
    if (ReadProperty(m_display, m_incoming->source, a.typeList, &type, &format, &bytes, false) &&
        format == 32)
      for (size_t i = 0; i + sizeof(long) <= bytes.size(); i += sizeof(long)) {
        long atom;
        memcpy(&atom, bytes.data() + i, sizeof atom);
        types.push_back(static_cast<Atom>(atom));
      }
  } else {
    for (int i = 2; i < 5; ++i)
      if (m.data.l[i]) types.push_back(static_cast<Atom>(m.data.l[i]));
  }
  for (Atom type : types) {
    if (type == a.uriList) m_incoming->offersFiles = true;
    if (type == a.directSave) m_incoming->offersPromise = true;
  }
}

WmPoint Xdnd::BaseLocation(Window toplevel, WmWindow* window, int rootX, int rootY) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(m_display, DefaultRootWindow(m_display), toplevel, rootX, rootY, &x, &y, &child);
  return WmPoint{static_cast<double>(x), window->frame().height - y};
}

// What the drag offers, read once when it first moves over a window: the
// file names, or the promised file's name from the source's window.
void Xdnd::FetchOffer(Time time) {
  Incoming& in = *m_incoming;
  in.fetched = true;
  if (in.offersFiles) {
    in.info.files = FetchFiles(time);
  } else if (in.offersPromise) {
    const std::string name = LastComponent(ReadText(m_display, in.source, m_atoms->directSave, false));
    if (name.empty() || name == "." || name == "..") return;
    in.info.promisedTypes = {TypeOf(name)};
    in.info.promisedNames = {name};
    Atom type;
    int format;
    std::vector<unsigned char> bytes;
    in.info.sourceAsks = ReadProperty(m_display, in.source, m_atoms->asks, &type, &format, &bytes, false);
    const Window source = in.source, proxy = m_windows[in.toplevel].proxy;
    in.info.writePromised = [this, source, proxy, name, time](const std::string& folder,
                                                              const std::string& as) {
      return SaveInto(source, proxy, as.empty() ? name : as, time, folder);
    };
  }
}

std::vector<std::string> Xdnd::FetchFiles(Time time) {
  const Window proxy = m_windows[m_incoming->toplevel].proxy;
  XConvertSelection(m_display, m_atoms->selection, m_atoms->uriList, m_atoms->data, proxy, time);
  XFlush(m_display);
  XEvent answer;
  if (!WaitForSelection(m_display, proxy, &answer) || answer.xselection.property == None) return {};
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
  if (!ReadConverted(m_display, proxy, m_atoms->data, m_atoms->incr, &type, &format, &bytes) || format != 8)
    return {};
  return PathsOfURIList(std::string(bytes.begin(), bytes.end()));
}

// The direct-save exchange: the source learns where to write the promised
// file (a file URI in its window's property) and answers "S" once it did,
// with where it wrote it in that property (another name of the folder when
// its user kept both files). The answer is awaited while the source still
// runs its drag (it may be asking its user); the name it wrote is the
// result.
std::vector<std::string> Xdnd::SaveInto(Window source, Window proxy, const std::string& name, Time time,
                                        const std::string& folder) {
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string path = dir + (dir == "/" ? "" : "/") + name;
  const std::string uri = FileURI(path, HostName());
  const unsigned long mark = WmXConnection::Mark();
  XChangeProperty(m_display, source, m_atoms->directSave, m_atoms->textPlain, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
  if (WmXConnection::FailedSince(mark)) return {};
  XConvertSelection(m_display, m_atoms->selection, m_atoms->directSave, m_atoms->data, proxy, time);
  XFlush(m_display);
  XEvent answer;
  const int64_t deadline = NowMs() + g_promisePatienceMs;
  bool answered = false;
  while (!answered && NowMs() < deadline) {
    answered = WaitForSelection(m_display, proxy, &answer, 250);
    if (!answered && XGetSelectionOwner(m_display, m_atoms->selection) != source) return {};
  }
  if (!answered || answer.xselection.property == None) return {};
  if (ReadText(m_display, proxy, m_atoms->data, true) != "S") return {};
  const std::string reported = PathOfURI(ReadText(m_display, source, m_atoms->directSave, false));
  const size_t slash = reported.rfind('/');
  const std::string written = reported.empty() ? name : reported.substr(slash + 1);
  // Only a plain file of the folder asked for is handed on: not the folder
  // itself or the one above ("." or ".."), another folder, or a link.
  if (!reported.empty() && (reported.substr(0, slash == 0 ? 1 : slash) != dir || written.empty())) return {};
  struct stat st;
  if (lstat((dir + (dir == "/" ? "" : "/") + written).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {written};
}

void Xdnd::Position(const XClientMessageEvent& m) {
  Incoming& in = *m_incoming;
  const Time time = static_cast<Time>(m.data.l[3]);
  int operation = 0;
  if (WmIsLive(in.window)) {
    if (!in.fetched) FetchOffer(time);
    in.info.window = in.window;
    in.info.location = BaseLocation(in.toplevel, in.window, static_cast<int>((m.data.l[2] >> 16) & 0xFFFF),
                                    static_cast<int>(m.data.l[2] & 0xFFFF));
    operation = in.tracker.Move(in.info);
  }
  if (!m_incoming) return;  // the view ended it meanwhile
  const long accepted = operation != 0 ? 1 : 0;
  in.action = accepted ? ActionFor(static_cast<Atom>(m.data.l[4]), *m_atoms) : 0;
  // Bit 1: positions are wanted everywhere (views differ inside the window).
  const long status[5] = {static_cast<long>(in.toplevel), accepted | 2, 0, 0, static_cast<long>(in.action)};
  SendMessage(m_display, in.source, in.source, m_atoms->status, status);
}

void Xdnd::Drop(const XClientMessageEvent&) {
  // The drop is the drag's end: messages that come while it runs (in an
  // alert's event loop, say) find no drag to disturb.
  std::unique_ptr<Incoming> in(m_incoming);
  m_incoming = nullptr;
  const Window source = in->source, toplevel = in->toplevel;
  const bool taken = in->tracker.target() && WmIsLive(in->window) && in->tracker.Drop(in->info);
  // The source hears the end even when the drop closed the window.
  const long finished[5] = {static_cast<long>(toplevel), taken ? 1 : 0,
                            taken ? static_cast<long>(in->action ? in->action : m_atoms->actionCopy) : 0, 0,
                            0};
  const unsigned long mark = WmXConnection::Mark();
  SendMessage(m_display, source, source, m_atoms->finished, finished);
  WmXConnection::FailedSince(mark);  // a source that went away meanwhile
}

void Xdnd::EndIncoming() {
  delete m_incoming;
  m_incoming = nullptr;
}

}  // namespace WmXdnd

void WmXdndSetPromisePatience(int ms) { WmXdnd::g_promisePatienceMs = ms; }
