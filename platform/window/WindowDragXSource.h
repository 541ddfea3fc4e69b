// A drag of ours to other programs (or to our own windows): from the offer
// to the drop, with one handler per kind of X event it meets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/WindowDrag.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

#include "platform/window/WindowDragXFeedback.h"
#include "platform/window/WindowDragXShared.h"

namespace WmXdnd {

// Lives on RunDrag's stack. Its window owns the selection and gets the
// target's answers, whichever event loop runs meanwhile (an alert's); the
// watchers of that window and of the target reach the drag until it ends.
class OutgoingDrag {
 public:
  // Makes the drag's window and watches it.
  OutgoingDrag(Xdnd& xdnd, Display* d, const WmDragSource& source);
  // The target unfollowed, the window gone with the selection, the
  // connection released.
  ~OutgoingDrag();
  // Owns the selection and offers the type, the actions and the promised
  // name; false when the selection could not be had.
  bool Offer();
  // Shows the picture and grabs the pointer and the keyboard.
  void Grab();
  // One turn: the pointer asked where it is and the target followed; false
  // once the button is up or the drag was given up.
  bool Turn();
  // Hands the events that came to their handlers and their windows'
  // watchers, waiting up to waitMs for the first.
  void Drain(int waitMs);
  // One slice of the data served: the list built on, requests answered,
  // requests past their bound given up. A timer of the program's loop runs
  // it while requests are open; the drag's own loop, which fires no timers,
  // calls it each turn.
  void Serve();
  // Ungrabs, then drops on our own window or the target's, or gives up;
  // true when the drop was taken.
  bool End();

  // ---- Handlers, one per kind of event
  // The pointer at the root point (x, y) with mask held.
  void OnPointer(int x, int y, unsigned mask);
  // Escape gives the drag up.
  void OnKeyPress(const XKeyEvent& key);
  // The target's answers.
  void OnStatus(const XClientMessageEvent& m);
  void OnFinished(const XClientMessageEvent& m);
  // The target asks for the data.
  void OnSelectionRequest(const XSelectionRequestEvent& request);
  // The target's window went away (its program ended, say).
  void OnTargetDestroyed(const XDestroyWindowEvent& e);
  // A requestor read the last piece of the list (deleted its property).
  void OnPieceRead(const XPropertyEvent& e);

 private:
  // One request for the list of files, answered once the list is built:
  // whole, or in pieces that follow each piece the requestor read; bounded
  // as a whole from the request on.
  struct Transfer {
    Window requestor = 0;
    Atom property = 0, target = 0;
    Time time = CurrentTime;
    int64_t by = 0;
    bool inPieces = false;  // answered: a piece follows each one read
    size_t at = 0;          // bytes sent
    bool ended = false;
  };

  // The drag window's events, and those of other programs' windows it
  // watches (the target's end, a requestor's properties).
  void OnEvent(XEvent* e);
  void OnOtherWindow(XEvent* e);
  // The events of another program's window the drag wants now: the
  // target's end, and the properties of a requestor sent a list in pieces.
  void Select(Window window);
  // A time stamp of the server: a property change on the window answers with one.
  Time ServerTime();
  // Another program's window is the target now (0: none): its end is
  // watched, so that a target that goes away is not waited for.
  void FollowTarget(Window target, Window destination);
  void Leave();
  bool DropOnOwn();
  bool DropOnTarget();
  void GiveUp();
  // Bytes of the list one request carries: a piece, within what the
  // server takes, with room for the request's head.
  size_t Piece() const;
  // The list, built on until the time until (NowMs); refused once over its
  // bound in size.
  void BuildList(int64_t until);
  void Answer(Transfer& transfer);
  void Reply(const Transfer& transfer, Atom property);
  // Ends a transfer: whole, refused, or past its bound (timedOut).
  void EndTransfer(Transfer& transfer, bool timedOut);
  void Sweep();

  Xdnd& m_xdnd;
  Display* m_display;
  const Atoms& m_atoms;
  const WmDragSource& m_source;
  const bool m_promised;
  const Window m_root;
  Window m_window = 0;  // the drag's own
  Time m_time = CurrentTime;
  Atom m_offered = 0;

  // Another program's window under the pointer, and what it answered.
  Window m_target = 0, m_destination = 0;
  long m_version = 0;
  bool m_accepted = false, m_waitingStatus = false;
  bool m_finished = false, m_finishedOk = false;
  bool m_targetGone = false;

  // The target when it is a window of ours.
  WmWindow* m_own = nullptr;
  Window m_ownTarget = 0;
  WmDropTracker m_tracker;
  WmDragInfo m_ownInfo;
  int m_lastX = -1, m_lastY = -1;
  unsigned m_lastMask = 0;

  // The data served: the list (built once, a slice a step) and the
  // requests open; the timer that serves them.
  std::vector<std::unique_ptr<Transfer>> m_transfers;
  std::string m_list;
  size_t m_listNames = 0;  // names in the list so far
  bool m_listBuilt = false, m_listTooLarge = false;
  WmTimer* m_serving = nullptr;
  // The drop went; a list sent since was given up at its bound (the target
  // cannot finish with it).
  bool m_dropSent = false, m_listFailed = false;

  std::optional<DragFeedback> m_feedback;  // made in Grab, closed in End
  bool m_grabbed = false, m_keyboard = false;
  KeyCode m_escape = 0;
  bool m_givenUp = false;
};

}  // namespace WmXdnd
