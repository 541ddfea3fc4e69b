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
// The most of a list's property read at once (64 KiB): a small part of a
// step's work, in memory that is used again for the next.
const long kChunkWords = 1 << 14;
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
  if (event->type == ClientMessage && event->xclient.message_type == m_atoms->wake) {
    // The list's next slice, at once.
    if (m_incoming && m_incoming->toplevel == toplevel && m_incoming->list == Incoming::kComing) TakeList();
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
    if (m_incoming->list == Incoming::kComing)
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
  // when nothing else comes; the list's work left from a step goes on at
  // the next.
  Incoming* asking = m_incoming;
  in.timer = new WmTimer(1, [this, asking](WmTimer*) {
    if (m_incoming != asking || asking->list != Incoming::kComing) return;
    if (!asking->sent && NowMs() >= asking->listBy) {
      ListEnded(false);
      return;
    }
    const bool waits = TakeList();
    if (m_incoming != asking || asking->list != Incoming::kComing) return;
    // Work left: the next step need not wait for anything else. Its work
    // is a slice of its own.
    if (!waits) Wake(m_display, m_windows[asking->toplevel].proxy, *m_atoms);
    asking->sliceBy = 0;
  });
  WmApplication::Shared().AddTimer(in.timer);
}

// The answer to the conversion, then (for a list in pieces) each piece as
// the source puts it into the proxy's property, after the last one was
// deleted, until an empty one.
void Xdnd::ListEvent(const XEvent& event) {
  Incoming& in = *m_incoming;
  const Window proxy = m_windows[in.toplevel].proxy;
  if (in.list != Incoming::kComing || event.xany.window != proxy) return;
  const Atoms& a = *m_atoms;
  if (event.type == SelectionNotify) {
    const XSelectionEvent& answer = event.xselection;
    if (in.answered || answer.selection != a.selection || answer.target != a.uriList) return;
    in.answered = true;
    if (answer.property != a.data) {
      ListEnded(false);
      return;
    }
  } else {
    const XPropertyEvent& change = event.xproperty;
    if (!in.pieces || in.pieceThere || in.sent || change.atom != a.data || change.state != PropertyNewValue)
      return;
  }
  in.pieceThere = true;
  TakeList();
}

// The list's work (its property read, its names looked up) a slice of at
// most kSliceMs a step of the loop, however many of its events the step
// hands on: true once it waits for the source or ended.
bool Xdnd::TakeList() {
  Incoming* in = m_incoming;
  if (!in->sliceBy) in->sliceBy = NowMs() + kSliceMs;
  while (m_incoming == in && in->list == Incoming::kComing) {
    const bool line = LineThere();
    if (!line && !in->pieceThere && !in->sent) return true;  // the next piece is awaited
    if (NowMs() >= in->sliceBy) return false;
    if (line)
      TakeLine();
    else if (in->pieceThere)
      ReadChunk();
    else
      ListEnded(true);
  }
  return true;
}

bool Xdnd::LineThere() {
  Incoming& in = *m_incoming;
  const size_t size = in.lines.size();
  if (in.linesAt >= size) return false;
  if (in.sent) return true;  // the last line needs no line end
  const size_t from = std::max(in.linesAt, in.scannedTo);
  if (memchr(in.lines.data() + from, '\n', size - from)) return true;
  in.scannedTo = size;
  return false;
}

void Xdnd::TakeLine() {
  Incoming& in = *m_incoming;
  const std::string path = PathOfURIListLine(in.lines.data(), in.lines.size(), &in.linesAt);
  // Only plain files and folders are passed on: not a FIFO or a device,
  // which a view reading them would hang on or never finish.
  if (!path.empty() && Passable(path)) in.names.Add(path.data(), path.size());
}

void Xdnd::ReadChunk() {
  Incoming& in = *m_incoming;
  const Window proxy = m_windows[in.toplevel].proxy;
  const Atoms& a = *m_atoms;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const unsigned long mark = WmXConnection::Mark();
  const int status =
      XGetWindowProperty(m_display, proxy, a.data, static_cast<long>(in.readAt / 4), kChunkWords, False,
                         AnyPropertyType, &type, &format, &count, &after, &data);
  const bool failed = status != Success || WmXConnection::FailedSince(mark);
  const std::unique_ptr<unsigned char, int (*)(void*)> held(data, XFree);
  if (!failed && type == None && in.pieces && in.readAt == 0) {
    in.pieceThere = false;  // gone already: no piece
    return;
  }
  if (failed || type == None || (in.readAt && type != in.pieceType)) {
    ListEnded(false);
    return;
  }
  if (!in.pieces && type == a.incr) {
    // In pieces, of at least this many bytes in all: deleting the answer
    // asks for the first.
    long size = 0;
    if (format == 32 && count >= 1) memcpy(&size, data, sizeof size);
    if (size < 0 || static_cast<unsigned long>(size) > g_listBytes) {
      ListEnded(false);
      return;
    }
    in.pieces = true;
    in.pieceThere = false;
    // Room for all the names at once (they take fewer bytes than their
    // URIs): none is moved as more come.
    in.names.Reserve(static_cast<size_t>(size));
    XDeleteProperty(m_display, proxy, a.data);
    XFlush(m_display);
    return;
  }
  const bool whole = !in.pieces && in.readAt == 0;
  if (format != 8 || count > g_listBytes - std::min(g_listBytes, in.received) ||
      (whole && count + after > g_listBytes)) {
    ListEnded(false);
    return;
  }
  if (whole) in.names.Reserve(count + after);
  in.pieceType = type;
  // No line ends in what is left of the last chunk: the new one follows it.
  in.lines.erase(0, in.linesAt);
  in.linesAt = 0;
  in.scannedTo = in.lines.size();
  in.lines.append(reinterpret_cast<const char*>(data), count);
  in.received += count;
  in.readAt += count;
  if (after == 0) {
    // Read whole: deleting it asks for the next piece. The answer, or an
    // empty piece, was the last.
    XDeleteProperty(m_display, proxy, a.data);
    XFlush(m_display);
    in.sent = !in.pieces || in.readAt == 0;
    in.pieceThere = false;
    in.readAt = 0;
  }
}

// The list is here (or failed): the views see the drag at its last
// position, and a drop that came meanwhile is taken or refused now.
void Xdnd::ListEnded(bool whole) {
  Incoming& in = *m_incoming;
  if (in.timer) in.timer->Invalidate();
  in.timer = nullptr;
  in.info.files = whole ? WmDragNames(std::move(in.names)) : WmDragNames();
  in.names = WmPackedNames();
  std::string().swap(in.lines);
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
    if (in.list == Incoming::kComing)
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
