// Drops from other programs: the windows that take them, the target's
// messages, the files offered or promised and the direct-save exchange.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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
  if (event->type == SelectionNotify && m_saveAnswer && event->xselection.target == m_atoms->directSave) {
    *m_saveAnswer = event->xselection;
    return;
  }
  if ((event->type == SelectionNotify || event->type == PropertyNotify) && m_incoming &&
      m_incoming->toplevel == toplevel) {
    ListEvent(*event);
    return;
  }
  if (event->type != ClientMessage || event->xclient.format != 32) return;
  const XClientMessageEvent& m = event->xclient;
  const Atoms& a = *m_atoms;
  if (m.message_type == a.enter) {
    Enter(m, toplevel);
    return;
  }
  // The other messages belong to the drag that entered, from its source,
  // until its drop.
  if (!m_incoming || static_cast<Window>(m.data.l[0]) != m_incoming->source || m_incoming->dropped) return;
  if (m.message_type == a.position) {
    Position(m);
  } else if (m.message_type == a.leave) {
    m_incoming->tracker.Leave(m_incoming->info);
    EndIncoming();
  } else if (m.message_type == a.drop) {
    // Taken once the list came, when it is still coming.
    if (m_incoming->list == Incoming::kComing || m_incoming->list == Incoming::kChecking)
      m_incoming->dropped = true;
    else
      Drop();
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
// promised file's name from the source's window, or the file names, which
// come while the drag goes on.
void Xdnd::FetchOffer(Time time) {
  Incoming& in = *m_incoming;
  in.fetched = true;
  if (in.offersFiles) {
    AskForList(time);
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

void Xdnd::AskForList(Time time) {
  Incoming& in = *m_incoming;
  const Window proxy = m_windows[in.toplevel].proxy;
  XDeleteProperty(m_display, proxy, m_atoms->data);
  XConvertSelection(m_display, m_atoms->selection, m_atoms->uriList, m_atoms->data, proxy, time);
  XFlush(m_display);
  in.list = Incoming::kComing;
  in.listBy = NowMs() + g_listMs;
  // A source that stops sending is not waited for past the bound, also
  // when nothing else comes.
  Incoming* asking = m_incoming;
  in.timer = new WmTimer(1, [this, asking](WmTimer*) {
    if (m_incoming != asking) return;
    if (asking->list == Incoming::kComing && NowMs() >= asking->listBy)
      ListEnded(false);
    else if (asking->list == Incoming::kChecking)
      CheckList();
  });
  WmApplication::Shared().AddTimer(in.timer);
}

// The answer to the conversion, then (for a list in pieces) each piece
// as the source puts it into the proxy's property, until an empty one.
void Xdnd::ListEvent(const XEvent& event) {
  Incoming& in = *m_incoming;
  const Window proxy = m_windows[in.toplevel].proxy;
  if (in.list != Incoming::kComing || event.xany.window != proxy) return;
  const Atoms& a = *m_atoms;
  Atom type = None;
  std::vector<unsigned char> bytes;
  if (event.type == SelectionNotify) {
    const XSelectionEvent& answer = event.xselection;
    if (in.pieces || answer.selection != a.selection || answer.target != a.uriList) return;
    if (answer.property != a.data) {
      ListEnded(false);
      return;
    }
    if (!ReadBounded(m_display, proxy, a.data, g_listBytes, false, &type, &bytes)) {
      ListEnded(false);
      return;
    }
    if (type == a.incr) {
      // Deleting the answer asks for the first piece.
      long size = 0;
      if (bytes.size() >= sizeof size) memcpy(&size, bytes.data(), sizeof size);
      if (static_cast<unsigned long>(size) > g_listBytes) {
        ListEnded(false);
        return;
      }
      in.pieces = true;
      // Room for the whole list at once: the pieces are not copied again as
      // it grows.
      in.bytes.reserve(static_cast<size_t>(size));
      XDeleteProperty(m_display, proxy, a.data);
      XFlush(m_display);
      return;
    }
    XDeleteProperty(m_display, proxy, a.data);
    in.bytes.swap(bytes);
    in.list = Incoming::kChecking;
    CheckList();
    return;
  }
  const XPropertyEvent& change = event.xproperty;
  if (!in.pieces || change.atom != a.data || change.state != PropertyNewValue) return;
  const size_t room = g_listBytes - std::min(g_listBytes, in.bytes.size());
  const bool read = ReadBounded(m_display, proxy, a.data, room, true, &type, &bytes);
  XFlush(m_display);                                   // the deletion asks for the next piece
  if (!read && type == None && bytes.empty()) return;  // gone already: no piece
  if (!read) {
    ListEnded(false);
  } else if (bytes.empty()) {
    in.list = Incoming::kChecking;
    CheckList();
  } else {
    in.bytes.insert(in.bytes.end(), bytes.begin(), bytes.end());
  }
}

// The list came whole: its names are looked up a slice a step (each one
// on disk), the views seeing the drag once all are.
void Xdnd::CheckList() {
  Incoming& in = *m_incoming;
  const int64_t until = NowMs() + kSliceMs;
  const char* list = reinterpret_cast<const char*>(in.bytes.data());
  for (int n = 1; in.checkAt < in.bytes.size(); ++n) {
    const std::string path = PathOfURIListLine(list, in.bytes.size(), &in.checkAt);
    // Only plain files and folders are passed on: not a FIFO or a device,
    // which a view reading them would hang on or never finish.
    if (!path.empty() && Passable(path)) in.names.push_back(path);
    if (n % 16 == 0 && NowMs() >= until && in.checkAt < in.bytes.size()) {
      // The next slice at the next step, which need not wait for anything
      // else.
      Wake(m_display, m_windows[in.toplevel].proxy, *m_atoms);
      return;
    }
  }
  ListEnded(true);
}

// The list is here (or failed): the views see the drag at its last
// position, and a drop that came meanwhile is taken or refused now.
void Xdnd::ListEnded(bool whole) {
  Incoming& in = *m_incoming;
  if (in.timer) in.timer->Invalidate();
  in.timer = nullptr;
  in.info.files = whole ? WmDragNames(std::move(in.names)) : WmDragNames();
  std::vector<std::string>().swap(in.names);
  std::vector<unsigned char>().swap(in.bytes);
  in.list = in.info.files.empty() ? Incoming::kFailed : Incoming::kCame;
  int operation = 0;
  if (in.list == Incoming::kCame && WmIsLive(in.window)) {
    in.info.window = in.window;
    in.info.location = BaseLocation(in.toplevel, in.window, in.rootX, in.rootY);
    operation = in.tracker.Move(in.info);
  }
  if (!m_incoming) return;  // the view ended it meanwhile
  if (m_incoming->dropped)
    Drop();
  else if ((operation != 0) != m_incoming->accepted)
    SendStatus(operation != 0);  // the view answers otherwise than the status said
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
  // The program's windows go on meanwhile; the answer comes through the
  // proxy's watcher.
  XSelectionEvent answer{};
  m_saveAnswer = &answer;
  const WmApplication::PoolHold hold;  // the drop's handlers run on below
  const int64_t deadline = NowMs() + g_promisePatienceMs;
  bool sourceGone = false;
  for (int64_t lookedAt = 0; !answer.requestor && !sourceGone && NowMs() < deadline;) {
    WmApplication::Shared().Step(20);
    if (NowMs() - lookedAt >= 250) {
      lookedAt = NowMs();
      sourceGone = XGetSelectionOwner(m_display, m_atoms->selection) != source;
    }
  }
  m_saveAnswer = nullptr;
  if (!answer.requestor || answer.property == None) return {};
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
  in.rootX = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF);
  in.rootY = static_cast<int>(m.data.l[2] & 0xFFFF);
  in.proposed = static_cast<Atom>(m.data.l[4]);
  int operation = 0;
  if (WmIsLive(in.window)) {
    if (!in.fetched) FetchOffer(time);
    in.info.window = in.window;
    in.info.location = BaseLocation(in.toplevel, in.window, in.rootX, in.rootY);
    // While the list comes, the answer is whether a view under the pointer
    // takes drops; the views see the drag once the list is here.
    if (in.list == Incoming::kComing || in.list == Incoming::kChecking)
      operation = WmDropTracker::AcceptingViewAt(in.window, in.info.location) ? 1 : 0;
    else if (in.list != Incoming::kFailed)
      operation = in.tracker.Move(in.info);
  }
  if (!m_incoming) return;  // the view ended it meanwhile
  SendStatus(operation != 0);
}

void Xdnd::SendStatus(bool accepted) {
  Incoming& in = *m_incoming;
  in.accepted = accepted;
  in.action = accepted ? ActionFor(in.proposed, *m_atoms) : 0;
  // Bit 1: positions are wanted everywhere (views differ inside the window).
  const long status[5] = {static_cast<long>(in.toplevel), (accepted ? 1 : 0) | 2, 0, 0,
                          static_cast<long>(in.action)};
  const unsigned long mark = WmXConnection::Mark();
  SendMessage(m_display, in.source, in.source, m_atoms->status, status);
  WmXConnection::FailedSince(mark);  // a source that went away meanwhile
}

void Xdnd::Drop() {
  // The drop is the drag's end: messages that come while it runs (in an
  // alert's event loop, say) find no drag to disturb.
  std::unique_ptr<Incoming> in(m_incoming);
  m_incoming = nullptr;
  if (in->timer) in->timer->Invalidate();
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
  if (!m_incoming) return;
  if (m_incoming->timer) m_incoming->timer->Invalidate();
  // A drop waiting for its list: the source hears it was not taken.
  if (m_incoming->dropped) {
    const long finished[5] = {static_cast<long>(m_incoming->toplevel), 0, 0, 0, 0};
    const unsigned long mark = WmXConnection::Mark();
    SendMessage(m_display, m_incoming->source, m_incoming->source, m_atoms->finished, finished);
    WmXConnection::FailedSince(mark);
  }
  delete m_incoming;
  m_incoming = nullptr;
}

}  // namespace WmXdnd

void WmXdndSetPromisePatience(int ms) { WmXdnd::g_promisePatienceMs = ms; }

void WmXdndSetListBounds(size_t bytes, int ms) {
  WmXdnd::g_listBytes = bytes;
  WmXdnd::g_listMs = ms;
}
