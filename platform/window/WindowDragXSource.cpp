// Drags of ours: the drag's turns and its event handlers, its target
// followed under the pointer, and its three ends (the data served to the
// target: WindowDragXSourceData.cpp).
#include <algorithm>
#include <string>

#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/window/WindowDragXSource.h"

namespace WmXdnd {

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

bool Xdnd::RunDrag(const WmDragSource& source) {
  const bool promised = source.files.empty();
  if (promised && (source.promisedName.empty() || !source.writePromised)) return false;
  if (m_drag) return false;  // one drag at a time
  Display* d = WmXConnection::Acquire();
  if (!d) return false;
  Use(d);
  OutgoingDrag drag(*this, d, source);
  if (!drag.Offer()) return false;
  drag.Grab();
  while (drag.Turn()) {
    drag.Drain(15);
    drag.Serve();
  }
  return drag.End();
}

OutgoingDrag::OutgoingDrag(Xdnd& xdnd, Display* d, const WmDragSource& source)
    : m_xdnd(xdnd),
      m_display(d),
      m_atoms(*xdnd.m_atoms),
      m_source(source),
      m_promised(source.files.empty()),
      m_root(DefaultRootWindow(d)) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  m_window = XCreateWindow(d, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &attributes);
  m_xdnd.m_drag = this;
  WmXConnection::Watch(m_window, [this](XEvent* e) { OnEvent(e); });
}

OutgoingDrag::~OutgoingDrag() {
  // Requests still open end with the drag (the selection goes with it).
  for (auto& transfer : m_transfers)
    if (!transfer->ended) EndTransfer(*transfer, false);
  Sweep();
  FollowTarget(0, 0);
  WmXConnection::Unwatch(m_window);
  m_xdnd.m_drag = nullptr;
  XDestroyWindow(m_display, m_window);  // the selection goes with the window
  XFlush(m_display);
  WmXConnection::Release();
}

bool OutgoingDrag::Offer() {
  const Atoms& a = m_atoms;
  Display* d = m_display;
  m_time = ServerTime();
  XSetSelectionOwner(d, a.selection, m_window, m_time);
  if (XGetSelectionOwner(d, a.selection) != m_window) return false;
  m_offered = m_promised ? a.directSave : a.uriList;
  XChangeProperty(d, m_window, a.typeList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&m_offered), 1);
  // The actions offered: a file of ours may be copied, moved or linked; a
  // promised file is written anew, so copied or moved.
  const long actions[3] = {static_cast<long>(a.actionCopy), static_cast<long>(a.actionMove),
                           static_cast<long>(a.actionLink)};
  XChangeProperty(d, m_window, a.actionList, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(actions), m_promised ? 2 : 3);
  if (m_promised) {
    const std::string name = LastComponent(m_source.promisedName);
    XChangeProperty(d, m_window, a.directSave, a.textPlain, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    if (m_source.asksFirst) {
      const long yes = 1;
      XChangeProperty(d, m_window, a.asks, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&yes), 1);
    }
  }
  return true;
}

void OutgoingDrag::Grab() {
  Display* d = m_display;
  // The pointer's events come to us while we can have them; the button
  // that started the drag may hold them for the presenter's window, and
  // the pointer is followed by asking the server either way.
  m_feedback.emplace(d, m_source);
  m_grabbed = XGrabPointer(d, m_root, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                           GrabModeAsync, None, m_feedback->cursor(), m_time) == GrabSuccess;
  // Escape gives the drag up; the keyboard comes to the drag meanwhile, so
  // that the key reaches no window (a dialog would close).
  m_keyboard = XGrabKeyboard(d, m_root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  m_escape = XKeysymToKeycode(d, XK_Escape);
  XFlush(d);
}

bool OutgoingDrag::Turn() {
  Window rootReturn, childReturn;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(m_display, m_root, &rootReturn, &childReturn, &x, &y, &wx, &wy, &mask);
  OnPointer(x, y, mask);
  const bool held = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
  // Escape held (its press may have come while no grab had the keyboard).
  char keys[32];
  XQueryKeymap(m_display, keys);
  if (m_escape && (keys[m_escape / 8] & (1 << (m_escape % 8)))) m_givenUp = true;
  return held && !m_givenUp;
}

// The pointer's own events are passed over: it is followed by asking.
void OutgoingDrag::Drain(int waitMs) {
  WaitForInput(m_display, waitMs);
  while (XPending(m_display) > 0) {
    XEvent e;
    XNextEvent(m_display, &e);
    switch (e.type) {
      case KeyPress:
        OnKeyPress(e.xkey);
        break;
      case MotionNotify:
      case ButtonRelease:
      case ButtonPress:
      case KeyRelease:
        break;
      default:
        WmXConnection::Dispatch(&e);
    }
  }
}

bool OutgoingDrag::End() {
  // The button is up (or Escape gave the drag up): the pointer and the
  // keyboard are free again before the drop, which may ask the user (a
  // promised file that exists already).
  if (m_grabbed) XUngrabPointer(m_display, CurrentTime);
  if (m_keyboard) XUngrabKeyboard(m_display, CurrentTime);
  XFlush(m_display);
  bool dropped = false;
  if (m_givenUp) {
    GiveUp();
  } else if (m_own && WmIsLive(m_own)) {
    dropped = DropOnOwn();
  } else if (m_target) {
    dropped = DropOnTarget();
  } else {
    m_feedback->SlideBack();
  }
  m_feedback->Close();
  return dropped;
}

// ---- Handlers

void OutgoingDrag::OnPointer(int x, int y, unsigned mask) {
  const Atoms& a = m_atoms;
  m_feedback->MoveTo(x, y);
  Window nowTarget = 0, nowDestination = 0;
  long nowVersion = 0;
  WmWindow* nowOwn = m_xdnd.FindTarget(x, y, &nowTarget, &nowDestination, &nowVersion);
  if (nowTarget != (m_own ? m_ownTarget : m_target) || (m_targetGone && m_target)) {
    Leave();
    m_own = nowOwn;
    m_ownTarget = nowOwn ? nowTarget : 0;
    FollowTarget(nowOwn ? 0 : nowTarget, nowOwn ? 0 : nowDestination);
    m_version = nowVersion;
    m_accepted = m_waitingStatus = false;
    m_lastX = m_lastY = -1;
    if (m_target) {
      const long data[5] = {static_cast<long>(m_window), m_version << 24, static_cast<long>(m_offered), 0, 0};
      SendMessage(m_display, m_destination, m_target, a.enter, data);
    }
  }
  if (m_own && WmIsLive(m_own) && (x != m_lastX || y != m_lastY)) {
    int tx = 0, ty = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, m_root, m_ownTarget, x, y, &tx, &ty, &child);
    m_ownInfo = WmDragInfoOf(m_source, m_own, WmPoint{static_cast<double>(tx), m_own->frame().height - ty});
    m_accepted = m_tracker.Move(m_ownInfo) != 0;
    m_lastX = x;
    m_lastY = y;
  } else if (m_target && (x != m_lastX || y != m_lastY || mask != m_lastMask) && !m_waitingStatus) {
    // Shift moves, Shift and Control link (not a promised file), else copy.
    const bool shift = (mask & ShiftMask) != 0, control = (mask & ControlMask) != 0;
    const Atom proposed = shift && control && !m_promised ? a.actionLink
                          : shift                         ? a.actionMove
                                                          : a.actionCopy;
    const long data[5] = {static_cast<long>(m_window), 0, (static_cast<long>(x) << 16) | (y & 0xFFFF),
                          static_cast<long>(m_time), static_cast<long>(proposed)};
    SendMessage(m_display, m_destination, m_target, a.position, data);
    m_waitingStatus = true;
    m_lastX = x;
    m_lastY = y;
    m_lastMask = mask;
  }
  m_feedback->Taken(m_accepted && (m_own || m_target), m_grabbed);
}

void OutgoingDrag::OnKeyPress(const XKeyEvent& key) {
  if (m_escape && key.keycode == m_escape) m_givenUp = true;
}

void OutgoingDrag::OnStatus(const XClientMessageEvent& m) {
  m_waitingStatus = false;
  m_accepted = (m.data.l[1] & 1) != 0;
}

void OutgoingDrag::OnFinished(const XClientMessageEvent& m) {
  m_finished = true;
  m_finishedOk = m_version < 5 || (m.data.l[1] & 1) != 0;
}

void OutgoingDrag::OnTargetDestroyed(const XDestroyWindowEvent& e) {
  if (e.window == m_target || e.window == m_destination) m_targetGone = true;
}

// The target's answers, from the target followed; its requests for the
// data. Handlers only note what came: an alert's event loop may hand them
// on while another handler runs.
void OutgoingDrag::OnEvent(XEvent* e) {
  const Atoms& a = m_atoms;
  if (e->type == ClientMessage && e->xclient.format == 32 && m_target &&
      static_cast<Window>(e->xclient.data.l[0]) == m_target) {
    if (e->xclient.message_type == a.status)
      OnStatus(e->xclient);
    else if (e->xclient.message_type == a.finished)
      OnFinished(e->xclient);
  } else if (e->type == SelectionRequest && e->xselectionrequest.owner == m_window) {
    OnSelectionRequest(e->xselectionrequest);
  }
}

// ---- Following the target

Time OutgoingDrag::ServerTime() {
  XChangeProperty(m_display, m_window, m_atoms.timestamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(m_display);
  const int64_t deadline = NowMs() + kAnswerMs;
  XEvent event;
  while (NowMs() < deadline) {
    if (XCheckTypedWindowEvent(m_display, m_window, PropertyNotify, &event) &&
        event.xproperty.atom == m_atoms.timestamp)
      return event.xproperty.time;
    WaitForInput(m_display, 20);
  }
  return CurrentTime;
}

void OutgoingDrag::FollowTarget(Window target, Window destination) {
  unsigned long mark = WmXConnection::Mark();
  const Window oldTarget = m_target, oldDestination = m_destination;
  m_target = target;
  m_destination = destination;
  m_targetGone = false;
  for (Window w : {oldTarget, oldDestination})
    if (w) Select(w);
  if (oldTarget) WmXConnection::FailedSince(mark);  // the old target may be gone
  mark = WmXConnection::Mark();
  for (Window w : {target, destination})
    if (w) Select(w);
  // A window already gone is gone.
  if (WmXConnection::FailedSince(mark) && target) m_targetGone = true;
}

void OutgoingDrag::Select(Window window) {
  long mask = NoEventMask;
  if (window == m_target || window == m_destination) mask |= StructureNotifyMask;
  for (const auto& transfer : m_transfers)
    if (transfer->requestor == window && transfer->inPieces && !transfer->ended) mask |= PropertyChangeMask;
  XSelectInput(m_display, window, mask);
  if (mask != NoEventMask)
    WmXConnection::Watch(window, [this](XEvent* e) { OnOtherWindow(e); });
  else
    WmXConnection::Unwatch(window);
}

void OutgoingDrag::OnOtherWindow(XEvent* e) {
  if (e->type == DestroyNotify)
    OnTargetDestroyed(e->xdestroywindow);
  else if (e->type == PropertyNotify && e->xproperty.state == PropertyDelete)
    OnPieceRead(e->xproperty);
}

void OutgoingDrag::Leave() {
  if (m_own) {
    m_tracker.Leave(m_ownInfo);
  } else if (m_target && !m_targetGone) {
    const long data[5] = {static_cast<long>(m_window), 0, 0, 0, 0};
    SendMessage(m_display, m_destination, m_target, m_atoms.leave, data);
  }
}

// ---- The three ends

bool OutgoingDrag::DropOnOwn() {
  if (m_accepted)
    m_feedback->Hide();
  else
    m_feedback->SlideBack();
  const bool dropped = m_accepted && m_tracker.Drop(m_ownInfo);
  if (!m_accepted) m_tracker.Leave(m_ownInfo);
  return dropped;
}

bool OutgoingDrag::DropOnTarget() {
  const WmApplication::PoolHold hold;  // the handler that started the drag runs on below
  // The answer to the last position, which a busy target may give late:
  // the program's windows go on meanwhile.
  const int64_t statusBy = NowMs() + kStatusMs;
  while (m_waitingStatus && !m_targetGone && NowMs() < statusBy) WmApplication::Shared().Step(20);
  if (m_accepted && !m_waitingStatus && !m_targetGone) {
    m_feedback->Hide();
    const long data[5] = {static_cast<long>(m_window), 0, static_cast<long>(m_time), 0, 0};
    SendMessage(m_display, m_destination, m_target, m_atoms.drop, data);
    m_dropSent = true;
    // The target takes its time (its user may be asked about a promised
    // file, or it reads the list): the program's windows go on meanwhile,
    // the drag's events reaching it through the connection's watchers. A
    // list the target left unread past its bound ends the wait: the target
    // cannot finish with it.
    const int64_t finishBy = NowMs() + kFinishMs;
    while (!m_finished && !m_targetGone && !m_listFailed && NowMs() < finishBy)
      WmApplication::Shared().Step(20);
    return m_finished && m_finishedOk;
  }
  Leave();
  m_feedback->SlideBack();
  return false;
}

void OutgoingDrag::GiveUp() {
  Leave();
  m_feedback->SlideBack();
}

}  // namespace WmXdnd
