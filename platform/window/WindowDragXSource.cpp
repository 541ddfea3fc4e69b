// Drags to other programs: the drag's loop, its target followed under the
// pointer, and the data served to it.
#include <algorithm>
#include <string>

#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/window/WindowDragXFeedback.h"
#include "platform/window/WindowDragXShared.h"

namespace WmXdnd {

// A time stamp of the server: a property change on window answers with one.
Time Xdnd::ServerTime(Window window) {
  XChangeProperty(m_display, window, m_atoms->timestamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(m_display);
  const int64_t deadline = NowMs() + kAnswerMs;
  XEvent event;
  while (NowMs() < deadline) {
    if (XCheckTypedWindowEvent(m_display, window, PropertyNotify, &event) &&
        event.xproperty.atom == m_atoms->timestamp)
      return event.xproperty.time;
    WaitForInput(m_display, 20);
  }
  return CurrentTime;
}

// The window under the root point that speaks the protocol: one of ours
// (returned), or another program's (*target, with *destination where its
// messages go and its *version); nothing found leaves *target 0.
WmWindow* Xdnd::FindTarget(int x, int y, Window* target, Window* destination, long* version) {
  *target = *destination = 0;
  *version = 0;
  const Window root = DefaultRootWindow(m_display);
  Window at = root;
  for (int depth = 0; depth < 8; ++depth) {
    int tx = 0, ty = 0;
    Window child = 0;
    const unsigned long mark = WmXConnection::Mark();
    XTranslateCoordinates(m_display, root, at, x, y, &tx, &ty, &child);
    if (WmXConnection::FailedSince(mark) || !child) return nullptr;
    at = child;
    auto own = m_windows.find(at);
    if (own != m_windows.end()) {
      *target = at;
      return WmIsLive(own->second.window) ? own->second.window : nullptr;
    }
    const long v = AwareVersion(m_display, at, *m_atoms);
    if (v >= 3) {
      *target = at;
      *destination = Destination(m_display, at, *m_atoms);
      *version = v < kVersion ? v : kVersion;
      return nullptr;
    }
  }
  return nullptr;
}

void Xdnd::Serve(const XSelectionRequestEvent& request, const WmDragSource& source) {
  const Atoms& a = *m_atoms;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  const Atom property = request.property != None ? request.property : request.target;
  const bool promised = source.files.empty();
  const unsigned long mark = WmXConnection::Mark();
  if (request.selection == a.selection && request.owner == m_source) {
    if (request.target == a.targets) {
      const long offered[2] = {static_cast<long>(a.targets),
                               static_cast<long>(promised ? a.directSave : a.uriList)};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
      reply.xselection.property = property;
    } else if (request.target == a.uriList && !promised) {
      std::string list;
      for (const std::string& file : source.files) list += FileURI(file, std::string()) + "\r\n";
      if (list.size() > Piece()) {
        // Too large for one request: the pieces follow the answer.
        if (PutData(request.requestor, property, a.uriList, list)) return;
      } else {
        XChangeProperty(m_display, request.requestor, property, a.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
      }
    } else if (request.target == a.directSave && promised && source.writePromised) {
      // The target put where to write into our window's property.
      const std::string path = PathOfURI(ReadText(m_display, m_source, a.directSave, false));
      const size_t slash = path.rfind('/');
      const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
      std::string written;
      // Not once the target finished or went away (while the user was
      // asked, say): nobody would hear of the file.
      auto wanted = [this] { return m_outgoing && !m_outgoing->finished && !m_outgoing->targetGone; };
      const bool saved =
          slash != std::string::npos && wanted() && source.writePromised(folder, &written, wanted);
      // Written under another name (the user kept both files): the target
      // reads where the file went from our window's property again.
      if (saved && !written.empty() && written != path.substr(slash + 1)) {
        const std::string uri = FileURI(folder + (folder == "/" ? "" : "/") + written, HostName());
        XChangeProperty(m_display, m_source, a.directSave, a.textPlain, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
      }
      const char* code = saved ? "S" : "E";
      XChangeProperty(m_display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(code), 1);
      reply.xselection.property = property;
    }
  }
  XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
  XFlush(m_display);
  WmXConnection::FailedSince(mark);  // a requestor that went away meanwhile
}

// An incremental transfer of data to requestor's property: the INCR
// answer, then each piece once the requestor deleted the last, then an
// empty piece. False when the requestor cannot be watched; a requestor
// that stops reading ends it.
bool Xdnd::PutData(Window requestor, Atom property, Atom type, const std::string& data) {
  const Atoms& a = *m_atoms;
  const unsigned long mark = WmXConnection::Mark();
  XSelectInput(m_display, requestor, PropertyChangeMask);
  const long size = static_cast<long>(data.size());
  XChangeProperty(m_display, requestor, property, a.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_display;
  reply.xselection.requestor = requestor;
  reply.xselection.selection = a.selection;
  reply.xselection.target = type;
  reply.xselection.property = property;
  reply.xselection.time = CurrentTime;
  XSendEvent(m_display, requestor, False, NoEventMask, &reply);
  XFlush(m_display);
  if (WmXConnection::FailedSince(mark)) return false;
  for (size_t at = 0;;) {
    if (!WaitForProperty(m_display, requestor, property, PropertyDelete)) break;
    const size_t length = std::min(Piece(), data.size() - at);
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data() + at), static_cast<int>(length));
    XFlush(m_display);
    if (length == 0) break;
    at += length;
  }
  XSelectInput(m_display, requestor, NoEventMask);
  XFlush(m_display);
  WmXConnection::FailedSince(mark);
  return true;
}

// The events of the drag's window: the target's answers and its requests
// for the data.
void Xdnd::OnSourceEvent(XEvent* e) {
  if (!m_outgoing) return;
  Outgoing& out = *m_outgoing;
  const Atoms& a = *m_atoms;
  if (e->type == ClientMessage && e->xclient.format == 32 && out.target &&
      static_cast<Window>(e->xclient.data.l[0]) == out.target) {
    if (e->xclient.message_type == a.status) {
      out.waitingStatus = false;
      out.accepted = (e->xclient.data.l[1] & 1) != 0;
    } else if (e->xclient.message_type == a.finished) {
      out.finished = true;
      out.finishedOk = out.version < 5 || (e->xclient.data.l[1] & 1) != 0;
    }
  } else if (e->type == SelectionRequest && e->xselectionrequest.owner == m_source) {
    Serve(e->xselectionrequest, *out.source);
  }
}

// Another program's window is the target now (0: none): its end is
// watched, so that a target that goes away is not waited for.
void Xdnd::FollowTarget(Window target, Window destination) {
  Outgoing& out = *m_outgoing;
  unsigned long mark = WmXConnection::Mark();
  for (Window w : {out.target, out.destination})
    if (w) {
      XSelectInput(m_display, w, NoEventMask);
      WmXConnection::Unwatch(w);
    }
  if (out.target) WmXConnection::FailedSince(mark);  // the old target may be gone
  mark = WmXConnection::Mark();
  out.target = target;
  out.destination = destination;
  out.targetGone = false;
  for (Window w : {target, destination})
    if (w) {
      XSelectInput(m_display, w, StructureNotifyMask);
      WmXConnection::Watch(w, [this](XEvent* e) {
        if (e->type == DestroyNotify && m_outgoing &&
            (e->xdestroywindow.window == m_outgoing->target ||
             e->xdestroywindow.window == m_outgoing->destination))
          m_outgoing->targetGone = true;
      });
    }
  // A window already gone is gone.
  if (WmXConnection::FailedSince(mark) && target) out.targetGone = true;
}

bool Xdnd::RunDrag(const WmDragSource& source) {
  const bool promised = source.files.empty();
  if (promised && (source.promisedName.empty() || !source.writePromised)) return false;
  if (m_source) return false;  // one drag at a time
  Display* d = WmXConnection::Acquire();
  if (!d) return false;
  Use(d);
  const Atoms& a = *m_atoms;
  const Window root = DefaultRootWindow(d);
  // The drag's own window: it owns the selection and gets the answers,
  // whichever event loop runs meanwhile.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  m_source = XCreateWindow(d, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &attributes);
  Outgoing out;
  out.source = &source;
  m_outgoing = &out;
  WmXConnection::Watch(m_source, [this](XEvent* e) { OnSourceEvent(e); });
  auto finish = [&]() {
    FollowTarget(0, 0);
    WmXConnection::Unwatch(m_source);
    m_outgoing = nullptr;
    XDestroyWindow(d, m_source);
    m_source = 0;
    XFlush(d);
    WmXConnection::Release();
  };
  const Time time = ServerTime(m_source);
  XSetSelectionOwner(d, a.selection, m_source, time);
  if (XGetSelectionOwner(d, a.selection) != m_source) {
    finish();
    return false;
  }
  const Atom offered = promised ? a.directSave : a.uriList;
  XChangeProperty(d, m_source, a.typeList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&offered), 1);
  // The actions offered: a file of ours may be copied, moved or linked; a
  // promised file is written anew, so copied or moved.
  const long actions[3] = {static_cast<long>(a.actionCopy), static_cast<long>(a.actionMove),
                           static_cast<long>(a.actionLink)};
  XChangeProperty(d, m_source, a.actionList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(actions), promised ? 2 : 3);
  if (promised) {
    const std::string name = LastComponent(source.promisedName);
    XChangeProperty(d, m_source, a.directSave, a.textPlain, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    if (source.asksFirst) {
      const long yes = 1;
      XChangeProperty(d, m_source, a.asks, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&yes), 1);
    }
  }
  // The pointer's events come to us while we can have them; the button
  // that started the drag may hold them for the presenter's window, and
  // the pointer is followed by asking the server either way.
  DragFeedback feedback(d, source);
  const bool grabbed = XGrabPointer(d, root, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                    GrabModeAsync, None, feedback.cursor(), time) == GrabSuccess;
  // Escape gives the drag up; the keyboard comes to the drag meanwhile, so
  // that the key reaches no window (a dialog would close).
  const bool keyboard =
      XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
  bool givenUp = false;
  XFlush(d);

  WmWindow* own = nullptr;  // the target when it is a window of ours
  Window ownTarget = 0;
  WmDropTracker tracker;
  WmDragInfo ownInfo;
  int lastX = -1, lastY = -1;
  unsigned lastMask = 0;

  // Hands the events that came to whoever watches their window (the
  // drag's own among them); the pointer's are followed by asking.
  auto drain = [&](int waitMs) {
    WaitForInput(d, waitMs);
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress && escape && e.xkey.keycode == escape) givenUp = true;
      if (e.type != MotionNotify && e.type != ButtonRelease && e.type != ButtonPress && e.type != KeyPress &&
          e.type != KeyRelease)
        WmXConnection::Dispatch(&e);
    }
  };
  auto leave = [&]() {
    if (own) {
      tracker.Leave(ownInfo);
    } else if (out.target && !out.targetGone) {
      const long data[5] = {static_cast<long>(m_source), 0, 0, 0, 0};
      SendMessage(d, out.destination, out.target, a.leave, data);
    }
  };

  for (;;) {
    Window rootReturn, childReturn;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, root, &rootReturn, &childReturn, &x, &y, &wx, &wy, &mask);
    feedback.MoveTo(x, y);
    const bool held = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
    Window nowTarget = 0, nowDestination = 0;
    long nowVersion = 0;
    WmWindow* nowOwn = FindTarget(x, y, &nowTarget, &nowDestination, &nowVersion);
    if (nowTarget != (own ? ownTarget : out.target) || (out.targetGone && out.target)) {
      leave();
      own = nowOwn;
      ownTarget = nowOwn ? nowTarget : 0;
      FollowTarget(nowOwn ? 0 : nowTarget, nowOwn ? 0 : nowDestination);
      out.version = nowVersion;
      out.accepted = out.waitingStatus = false;
      lastX = lastY = -1;
      if (out.target) {
        const long data[5] = {static_cast<long>(m_source), out.version << 24, static_cast<long>(offered), 0,
                              0};
        SendMessage(d, out.destination, out.target, a.enter, data);
      }
    }
    if (own && WmIsLive(own) && (x != lastX || y != lastY)) {
      int tx = 0, ty = 0;
      Window child = 0;
      XTranslateCoordinates(d, root, ownTarget, x, y, &tx, &ty, &child);
      ownInfo = WmDragInfoOf(source, own, WmPoint{static_cast<double>(tx), own->frame().height - ty});
      out.accepted = tracker.Move(ownInfo) != 0;
      lastX = x;
      lastY = y;
    } else if (out.target && (x != lastX || y != lastY || mask != lastMask) && !out.waitingStatus) {
      // Shift moves, Shift and Control link (not a promised file), else copy.
      const bool shift = (mask & ShiftMask) != 0, control = (mask & ControlMask) != 0;
      const Atom proposed = shift && control && !promised ? a.actionLink
                            : shift                       ? a.actionMove
                                                          : a.actionCopy;
      const long data[5] = {static_cast<long>(m_source), 0, (static_cast<long>(x) << 16) | (y & 0xFFFF),
                            static_cast<long>(time), static_cast<long>(proposed)};
      SendMessage(d, out.destination, out.target, a.position, data);
      out.waitingStatus = true;
      lastX = x;
      lastY = y;
      lastMask = mask;
    }
    feedback.Taken(out.accepted && (own || out.target), grabbed);
    // Escape held (its press may have come while no grab had the keyboard).
    char keys[32];
    XQueryKeymap(d, keys);
    if (escape && (keys[escape / 8] & (1 << (escape % 8)))) givenUp = true;
    if (!held || givenUp) break;
    drain(15);
  }

  // The button is up (or Escape gave the drag up): the pointer and the
  // keyboard are free again before the drop, which may ask the user (a
  // promised file that exists already).
  if (grabbed) XUngrabPointer(d, CurrentTime);
  if (keyboard) XUngrabKeyboard(d, CurrentTime);
  XFlush(d);
  bool dropped = false;
  if (givenUp) {
    leave();
    feedback.SlideBack();
  } else if (own && WmIsLive(own)) {
    if (out.accepted)
      feedback.Hide();
    else
      feedback.SlideBack();
    dropped = out.accepted && tracker.Drop(ownInfo);
    if (!out.accepted) tracker.Leave(ownInfo);
  } else if (out.target) {
    const int64_t statusBy = NowMs() + kAnswerMs;
    while (out.waitingStatus && !out.targetGone && NowMs() < statusBy) drain(20);
    if (out.accepted && !out.waitingStatus && !out.targetGone) {
      feedback.Hide();
      const long data[5] = {static_cast<long>(m_source), 0, static_cast<long>(time), 0, 0};
      SendMessage(d, out.destination, out.target, a.drop, data);
      const int64_t finishBy = NowMs() + kFinishMs;
      while (!out.finished && !out.targetGone && NowMs() < finishBy) drain(20);
      dropped = out.finished && out.finishedOk;
    } else {
      leave();
      feedback.SlideBack();
    }
  } else {
    feedback.SlideBack();
  }
  feedback.Close();
  finish();  // the selection goes with the window
  return dropped;
}

}  // namespace WmXdnd
