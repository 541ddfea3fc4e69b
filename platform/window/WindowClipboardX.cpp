// The general pasteboard's text as the X CLIPBOARD selection: a connection
// and an unmapped window of its own, served by one thread. The thread
// claims the selection when the pasteboard gets text, answers other
// programs' requests for it (TARGETS, UTF8_STRING, STRING, TEXT), and
// fetches their text when the pasteboard is read.
//
// - A copy owns the selection once the pasteboard's change returns: the
//   caller waits for the claim, made as of the time of the user's input
//   that caused it (the server's time now when none did), so that a newer
//   copy of another program is never taken back.
// - Every transfer, either way, is bounded as a whole: texts of up to
//   WmClipboardLargestText() bytes, each transfer given
//   WmClipboardTransferMs() from its start. A text larger than one request
//   goes in pieces (INCR). Transfers run side by side on the thread, so a
//   program that stops reading or writing holds up no other transfer; a
//   transfer that fails leaves nothing behind for the next. A read ends as
//   soon as the owner's window is gone.
// - Text is UTF-8 as UTF8_STRING and TEXT, Latin-1 as STRING (characters
//   beyond it served as '?').
// - Protocol errors on the connection (a requestor gone before its answer)
//   are noted, never fatal. A connection that breaks ends its thread, not
//   the program; the next copy or paste opens a new one.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/view/XlibBackend.h"
#include "platform/window/WindowModel.h"
#include "platform/window/WindowPasteboard.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

size_t g_largestText = size_t{64} << 20;
int g_transferMs = 5000;
// Properties a read cycles through, so that a late answer to a read given
// up is not taken for the next one's.
const int kReadProperties = 8;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Latin-1 (the STRING type) as UTF-8.
std::string Utf8OfLatin1(const unsigned char* data, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (data[i] < 0x80) {
      out += static_cast<char>(data[i]);
    } else {
      out += static_cast<char>(0xC0 | (data[i] >> 6));
      out += static_cast<char>(0x80 | (data[i] & 0x3F));
    }
  }
  return out;
}

// UTF-8 as Latin-1: a character beyond it, or a byte that is no part of a
// character, becomes '?'.
std::string Latin1OfUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80                   ? 0
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xF0 && lead < 0xF5 ? 3
                                                    : -1;
    char32_t c = extra > 0 ? lead & (0x3Fu >> extra) : lead;
    size_t n = 1;
    for (; extra > 0 && n <= static_cast<size_t>(extra) && i + n < text.size() &&
           (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80;
         ++n)
      c = (c << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3F);
    const bool whole = extra >= 0 && n == static_cast<size_t>(extra) + 1;
    out += whole && c <= 0xFF ? static_cast<char>(c) : '?';
    i += n;
  }
  return out;
}

// ---- A broken clipboard connection ends its thread only ----------------------------
// Xlib's I/O error handler is one per process and by default ends the
// process. Ours passes over the clipboard's connection, whose own exit
// handler then ends its thread, and hands every other connection (the
// windows' own among them) to the handler that was there before.

std::atomic<Display*> g_clipboardDisplay{nullptr};
std::atomic<XIOErrorHandler> g_previousIOHandler{nullptr};
bool g_ioHandlerInstalled = false;  // the main thread's

int OnIOError(Display* display) {
  if (display == g_clipboardDisplay.load()) return 0;
  const XIOErrorHandler previous = g_previousIOHandler.load();
  return previous ? previous(display) : 0;
}

void InstallIOHandler() {
  if (g_ioHandlerInstalled) return;
  g_previousIOHandler.store(XSetIOErrorHandler(OnIOError));
  g_ioHandlerInstalled = true;
}

// The handler before ours comes back, so that none of this code stays
// installed once the code may be unloaded.
void RemoveIOHandler() {
  if (!g_ioHandlerInstalled) return;
  const XIOErrorHandler current = XSetIOErrorHandler(g_previousIOHandler.load());
  // Someone installed another handler after ours: theirs stays.
  if (current != OnIOError) XSetIOErrorHandler(current);
  g_ioHandlerInstalled = false;
}

class XClipboard : public WmPasteboard::Bridge {
 public:
  // Null when the display cannot be opened.
  static XClipboard* Open() {
    std::unique_ptr<XClipboard> clipboard(new XClipboard);
    return clipboard->Connect() ? clipboard.release() : nullptr;
  }
  ~XClipboard() override {
    Disconnect();
    if (m_wake[0] >= 0) close(m_wake[0]);
    if (m_wake[1] >= 0) close(m_wake[1]);
  }

  void Changed(const std::string* text) override {
    const uint32_t time = WmApplication::Shared().inputTime;
    if (!text) {
      // No text now: the selection is given up in the background.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_text.reset();
      Ask(false, time);
      return;
    }
    const auto shared = std::make_shared<const std::string>(*text);
    // Once more on a new connection when the one in use broke meanwhile.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Connected()) return;
      std::unique_lock<std::mutex> lock(m_mutex);
      m_text = shared;
      const unsigned long ticket = Ask(true, time);
      m_cv.wait_for(lock, std::chrono::milliseconds(g_transferMs + 1000),
                    [&] { return m_done >= ticket || m_broken; });
      if (!m_broken) return;
    }
  }

  Holder ForeignText(std::string* text) override {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Connected()) return kOwn;  // the pasteboard's own text stands
      std::unique_lock<std::mutex> lock(m_mutex);
      const unsigned long ticket = ++m_asked;
      Wake();
      // The thread answers within the transfer's bound; the wait's own
      // bound only guards against a thread that stopped.
      m_cv.wait_for(lock, std::chrono::milliseconds(g_transferMs + 1000),
                    [&] { return m_answered >= ticket || m_broken; });
      if (m_broken) continue;  // what a broken connection answered counts for nothing
      if (m_answered != ticket) return kNone;
      if (m_holder == kForeign) text->swap(m_foreign);
      m_foreign.clear();
      return m_holder;
    }
    return kOwn;
  }

 private:
  // A text of ours going to a requestor in pieces.
  struct Outgoing {
    std::shared_ptr<const std::string> text;
    Atom type;
    size_t at = 0;
    int64_t deadline;
  };
  // Another program's text coming in.
  struct Incoming {
    unsigned long ticket;
    Atom property, target;
    bool pieces = false;
    std::string text;
    int64_t deadline;
  };

  XClipboard() {
    // Never blocks: a wake-up already waiting is enough.
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
  }

  // Whether a connection is open (opened now when there is none, or the
  // last one broke). The main thread's.
  bool Connected() {
    if (m_display && !m_broken) return true;
    Disconnect();
    return Connect();
  }

  bool Connect() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    m_display = display;
    m_broken = false;
    m_stop = false;
    g_clipboardDisplay.store(display);
    InstallIOHandler();
    XSetIOErrorExitHandler(display, &XClipboard::Broke, this);
    XlibBackend::WatchErrors(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;  // pieces of incoming texts, time stamps
    m_window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    m_clipboard = XInternAtom(display, "CLIPBOARD", False);
    m_utf8 = XInternAtom(display, "UTF8_STRING", False);
    m_targets = XInternAtom(display, "TARGETS", False);
    m_textAtom = XInternAtom(display, "TEXT", False);
    m_incr = XInternAtom(display, "INCR", False);
    m_stamp = XInternAtom(display, "WINL_CLIPBOARD_TIME", False);
    for (int i = 0; i < kReadProperties; ++i)
      m_properties[i] = XInternAtom(display, ("WINL_CLIPBOARD_" + std::to_string(i)).c_str(), False);
    const long words =
        XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
    m_piece = std::max<size_t>(4096, std::min<size_t>(256 * 1024, static_cast<size_t>(words) * 4 / 2));
    XFlush(display);
    {
      // A new connection owns nothing, and nothing asked of the last one is
      // left to do.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_owned = false;
      m_done = m_requests;
      m_started = m_answered = m_asked;
    }
    if (m_broken) {
      LetGo();
      Disconnect();
      return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
  }

  void Disconnect() {
    if (!m_display) return;
    m_stop = true;
    Wake();
    if (m_thread.joinable()) {
      // The process ends from the thread itself (a handler of another
      // connection called exit there): it never comes back.
      if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
      }
      m_thread.join();
    }
    if (!m_broken) {
      // Errors still to come (a window of another program that went) are
      // noted while watched.
      XDestroyWindow(m_display, m_window);
      XSync(m_display, False);
    }
    XlibBackend::UnwatchErrors(m_display);
    // A broken connection is closed too; until then its I/O errors stay
    // ours.
    XCloseDisplay(m_display);
    g_clipboardDisplay.store(nullptr);
    m_display = nullptr;
    m_incoming.reset();
    m_outgoing.clear();
    m_watched = None;
    if (m_wake[0] >= 0) {
      char drain[64];
      pollfd fd = {m_wake[0], POLLIN, 0};
      while (poll(&fd, 1, 0) > 0 && read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
  }

  // The connection broke (the server went away, or it was killed): its
  // thread ends.
  static void Broke(Display*, void* self) {
    auto* clipboard = static_cast<XClipboard*>(self);
    std::lock_guard<std::mutex> lock(clipboard->m_mutex);
    clipboard->m_brokenOn = std::this_thread::get_id();
    clipboard->m_broken = true;
    clipboard->m_cv.notify_all();
  }
  // Xlib keeps a broken connection locked for the thread that met the
  // break: that thread lets go, so that the connection can be closed.
  void LetGo() {
    bool mine;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      mine = m_broken && m_brokenOn == std::this_thread::get_id();
    }
    if (mine) XUnlockDisplay(m_display);
  }

  void Wake() {
    const char byte = 1;
    if (m_wake[1] >= 0) (void)!write(m_wake[1], &byte, 1);
  }

  // Asks the thread to own the selection or give it up, as of time (0:
  // the server's time when it does). Under m_mutex.
  unsigned long Ask(bool own, uint32_t time) {
    m_wantOwned = own;
    m_wantTime = time;
    Wake();
    return ++m_requests;
  }

  void Run() {
    while (!m_stop && !m_broken) {
      pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      if (!XPending(m_display) && !m_broken) poll(fds, 2, WaitMs());
      if (fds[1].revents & POLLIN) {
        char drain[64];
        (void)!read(m_wake[0], drain, sizeof drain);
      }
      if (!m_broken) Requests();
      while (!m_broken && XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        Handle(event);
      }
      if (!m_broken) Expire();
      if (!m_broken) XFlush(m_display);
    }
    LetGo();
  }

  // Until the next transfer's bound (a second at most).
  int WaitMs() const {
    int64_t next = NowMs() + 1000;
    if (m_incoming) next = std::min(next, m_incoming->deadline);
    for (const auto& out : m_outgoing) next = std::min(next, out.second.deadline);
    return static_cast<int>(std::max<int64_t>(0, next - NowMs()));
  }

  // What the main thread asked for: the selection owned or given up (the
  // last wish counts), then a read.
  void Requests() {
    unsigned long request = 0, asked = 0;
    bool own = false;
    uint32_t time = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_requests > m_done) {
        request = m_requests;
        own = m_wantOwned;
        time = m_wantTime;
      }
      if (m_asked > m_started) asked = m_started = m_asked;
    }
    if (request) {
      if (own)
        Claim(time);
      else
        Release(time);
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done = request;
      m_cv.notify_all();
    }
    if (asked && !m_broken) StartReading(asked);
  }

  void Claim(uint32_t time) {
    XSetSelectionOwner(m_display, m_clipboard, m_window, time ? time : ServerTime());
    // Refused when another program took it later than that.
    const bool owned = XGetSelectionOwner(m_display, m_clipboard) == m_window;
    if (m_broken) return;  // the connection's answers count for nothing
    // Losses the server told of before it answered came before the claim
    // when it holds.
    XEvent clear;
    while (XCheckTypedWindowEvent(m_display, m_window, SelectionClear, &clear)) {
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owned = owned;
    m_lost = !owned;
  }

  void Release(uint32_t time) {
    bool owned;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      owned = m_owned;
      m_owned = false;
    }
    if (owned && XGetSelectionOwner(m_display, m_clipboard) == m_window)
      XSetSelectionOwner(m_display, m_clipboard, None, time ? time : ServerTime());
  }

  // The server's time now: a change of a property of our window answers
  // with it. CurrentTime when no answer comes within the transfer's bound.
  Time ServerTime() {
    XChangeProperty(m_display, m_window, m_stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    const int64_t deadline = NowMs() + g_transferMs;
    while (!m_broken) {
      XEvent event;
      if (XCheckIfEvent(m_display, &event, &XClipboard::IsStamp, reinterpret_cast<XPointer>(this)))
        return event.xproperty.time;
      const int64_t left = deadline - NowMs();
      if (left <= 0 || m_broken) break;
      pollfd fd = {ConnectionNumber(m_display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 100)));
    }
    return CurrentTime;
  }
  static Bool IsStamp(Display*, XEvent* event, XPointer self) {
    const auto* clipboard = reinterpret_cast<const XClipboard*>(self);
    return event->type == PropertyNotify && event->xproperty.window == clipboard->m_window &&
           event->xproperty.atom == clipboard->m_stamp;
  }

  void StartReading(unsigned long ticket) {
    if (m_incoming) Finish(kNone, std::string());  // given up by its asker
    m_incoming = Incoming{ticket, 0, 0, false, std::string(), NowMs() + g_transferMs};
    Window owner = XGetSelectionOwner(m_display, m_clipboard);
    // Another program's window is watched for its going from now on, and
    // the owner asked for again, in case it went before.
    for (int round = 0; round < 3 && owner != m_window && owner != None && !m_watched; ++round) {
      m_watched = owner;
      Follow(owner);
      const Window now = XGetSelectionOwner(m_display, m_clipboard);
      if (now != owner) {
        m_watched = None;
        Follow(owner);
        owner = now;
      }
    }
    if (owner == m_window || owner == None) {
      // Nobody else holds the clipboard: the pasteboard's own text stands,
      // unless another program took the clipboard since it was set (as a
      // loss the server told of before it answered may say).
      XEvent clear;
      while (XCheckTypedWindowEvent(m_display, m_window, SelectionClear, &clear)) Handle(clear);
      bool lost;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        lost = m_lost && owner == None;
      }
      Finish(lost ? kNone : kOwn, std::string());
      return;
    }
    if (!m_watched) {
      Finish(kNone, std::string());  // owners came and went while asked
      return;
    }
    m_incoming->property = m_properties[ticket % kReadProperties];
    m_incoming->target = m_utf8;
    XDeleteProperty(m_display, m_window, m_incoming->property);
    XConvertSelection(m_display, m_clipboard, m_utf8, m_incoming->property, m_window, CurrentTime);
  }

  // The read ends: its asker hears how.
  void Finish(Holder holder, std::string text) {
    if (!m_incoming) return;
    if (m_incoming->property) XDeleteProperty(m_display, m_window, m_incoming->property);
    if (m_watched) {
      const Window owner = m_watched;
      m_watched = None;
      Follow(owner);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answered = m_incoming->ticket;
    m_holder = holder;
    m_foreign.swap(text);
    m_incoming.reset();
    m_cv.notify_all();
  }

  void Expire() {
    const int64_t now = NowMs();
    if (m_incoming && now >= m_incoming->deadline) Finish(kNone, std::string());
    for (auto it = m_outgoing.begin(); it != m_outgoing.end();) {
      if (now >= it->second.deadline) {
        const Window requestor = it->first.first;
        it = m_outgoing.erase(it);
        Follow(requestor);
      } else {
        ++it;
      }
    }
  }

  void Handle(const XEvent& event) {
    switch (event.type) {
      case SelectionRequest:
        Serve(event.xselectionrequest);
        break;
      case SelectionClear: {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_owned = false;  // another program holds the clipboard now
        m_lost = true;
        break;
      }
      case SelectionNotify:
        Answered(event.xselection);
        break;
      case PropertyNotify:
        if (event.xproperty.window == m_window)
          PieceCame(event.xproperty);
        else
          PieceTaken(event.xproperty);
        break;
      case DestroyNotify:
        Gone(event.xdestroywindow.window);
        break;
      default:
        break;
    }
  }

  // ---- Reading another program's text

  void Answered(const XSelectionEvent& answer) {
    if (!m_incoming || m_incoming->pieces || answer.requestor != m_window ||
        answer.selection != m_clipboard || answer.target != m_incoming->target)
      return;
    if (answer.property == None) {
      // No UTF-8: Latin-1 then.
      if (m_incoming->target == m_utf8) {
        m_incoming->target = XA_STRING;
        XConvertSelection(m_display, m_clipboard, XA_STRING, m_incoming->property, m_window, CurrentTime);
      } else {
        Finish(kNone, std::string());
      }
      return;
    }
    if (answer.property != m_incoming->property) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(m_display, m_window, m_incoming->property, 0,
                                         static_cast<long>(g_largestText / 4 + 1), False, AnyPropertyType,
                                         &type, &format, &count, &after, &data) == Success;
    if (read && type == m_incr) {
      // The owner's lower bound of the size; the pieces follow each
      // deletion of the property.
      const unsigned long size = data && count ? reinterpret_cast<unsigned long*>(data)[0] : 0;
      if (data) XFree(data);
      if (size > g_largestText) {
        Finish(kNone, std::string());
        return;
      }
      m_incoming->pieces = true;
      XDeleteProperty(m_display, m_window, m_incoming->property);
      return;
    }
    std::string text;
    const bool ok = read && data && format == 8 && after == 0 && Take(type, data, count, &text);
    if (data) XFree(data);
    Finish(ok ? kForeign : kNone, std::move(text));
  }

  // The text of a property as UTF-8; false for another type or too much.
  bool Take(Atom type, const unsigned char* data, unsigned long count, std::string* text) {
    if (type == m_utf8)
      text->append(reinterpret_cast<const char*>(data), count);
    else if (type == XA_STRING)
      text->append(Utf8OfLatin1(data, count));
    else
      return false;
    return text->size() <= g_largestText;
  }

  void PieceCame(const XPropertyEvent& e) {
    if (!m_incoming || !m_incoming->pieces || e.atom != m_incoming->property || e.state != PropertyNewValue)
      return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read =
        XGetWindowProperty(m_display, m_window, e.atom, 0, static_cast<long>(g_largestText / 4 + 1), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success;
    if (read && type == None) {  // gone already: not a piece
      if (data) XFree(data);
      return;
    }
    const bool ok = read && format == 8 && after == 0 &&
                    (count == 0 || (data && Take(type, data, count, &m_incoming->text)));
    if (data) XFree(data);
    if (!ok)
      Finish(kNone, std::string());
    else if (count == 0)
      Finish(kForeign, std::move(m_incoming->text));  // the empty piece ends the text
  }

  // ---- Serving our text

  void Serve(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    std::shared_ptr<const std::string> text;
    bool owned;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      text = m_text;
      owned = m_owned;
    }
    const bool known =
        request.target == m_utf8 || request.target == XA_STRING || request.target == m_textAtom;
    if (owned && text && request.selection == m_clipboard && request.target == m_targets) {
      const Atom targets[] = {m_targets, m_utf8, XA_STRING, m_textAtom};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 4);
      reply.property = property;
    } else if (owned && text && request.selection == m_clipboard && known) {
      const Atom type = request.target == XA_STRING ? XA_STRING : m_utf8;
      if (type == XA_STRING) text = std::make_shared<const std::string>(Latin1OfUtf8(*text));
      // A text beyond the bound is refused whole, never cut.
      const bool within = text->size() <= g_largestText;
      if (within && text->size() > m_piece) {
        // In pieces: the size first, each piece once the requestor deleted
        // the last, then an empty one.
        const auto key = std::make_pair(request.requestor, property);
        if (!m_outgoing.count(key)) {
          m_outgoing[key] = Outgoing{text, type, 0, NowMs() + g_transferMs};
          Follow(request.requestor);
          const long size = static_cast<long>(text->size());
          XChangeProperty(m_display, request.requestor, property, m_incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          reply.property = property;
        }
      } else if (within) {
        XChangeProperty(m_display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text->data()), static_cast<int>(text->size()));
        reply.property = property;
      }
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }

  void PieceTaken(const XPropertyEvent& e) {
    if (e.state != PropertyDelete) return;
    auto found = m_outgoing.find(std::make_pair(e.window, e.atom));
    if (found == m_outgoing.end()) return;
    Outgoing& out = found->second;
    const size_t length = std::min(m_piece, out.text->size() - out.at);
    XChangeProperty(m_display, e.window, e.atom, out.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(out.text->data() + out.at),
                    static_cast<int>(length));
    out.at += length;
    if (length == 0) {
      m_outgoing.erase(found);
      Follow(e.window);
    }
  }

  // A window of another program gone: transfers to it end, and a read from
  // it ends with nothing.
  void Gone(Window window) {
    for (auto it = m_outgoing.begin(); it != m_outgoing.end();)
      it = it->first.first == window ? m_outgoing.erase(it) : std::next(it);
    if (m_watched == window) {
      m_watched = None;
      Finish(kNone, std::string());
    }
  }

  // The events of another program's window we need now: a requestor's
  // while it takes pieces, the owner's going while it is read from; none
  // otherwise (errors about a window already gone are noted and passed
  // over).
  void Follow(Window window) {
    long mask = window == m_watched ? StructureNotifyMask : NoEventMask;
    for (const auto& out : m_outgoing)
      if (out.first.first == window) mask |= PropertyChangeMask | StructureNotifyMask;
    XSelectInput(m_display, window, mask);
  }

  Display* m_display = nullptr;
  Window m_window = 0;
  Atom m_clipboard = 0, m_utf8 = 0, m_targets = 0, m_textAtom = 0, m_incr = 0, m_stamp = 0;
  Atom m_properties[kReadProperties] = {};
  size_t m_piece = 4096;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  // The thread's own.
  std::optional<Incoming> m_incoming;
  Window m_watched = None;                                 // the owner read from
  std::map<std::pair<Window, Atom>, Outgoing> m_outgoing;  // by requestor and property
  std::mutex m_mutex;
  std::condition_variable m_cv;
  // Guarded by m_mutex.
  std::shared_ptr<const std::string> m_text;
  bool m_owned = false;
  bool m_lost = false;  // another program took the clipboard since our text was set
  std::atomic<bool> m_broken{false};
  std::thread::id m_brokenOn;  // the thread that met the break
  // Owning or giving up, by ticket: the last wish and the time of its cause.
  unsigned long m_requests = 0, m_done = 0;
  bool m_wantOwned = false;
  uint32_t m_wantTime = 0;
  unsigned long m_asked = 0, m_started = 0, m_answered = 0;  // reads, by ticket
  Holder m_holder = kOwn;
  std::string m_foreign;
};

// Stopped and joined at process exit.
struct BridgeHolder {
  std::unique_ptr<XClipboard> bridge;
  ~BridgeHolder() { Stop(); }
  void Stop() {
    if (!bridge) return;
    WmPasteboard::General().SetBridge(nullptr);
    bridge.reset();
    RemoveIOHandler();
  }
};
BridgeHolder g_holder;

}  // namespace

bool WmStartClipboardBridge() {
  if (g_holder.bridge) return true;
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return false;
  XClipboard* bridge = XClipboard::Open();
  if (!bridge) return false;
  g_holder.bridge.reset(bridge);
  WmPasteboard::General().SetBridge(bridge);
  return true;
}

void WmStopClipboardBridge() { g_holder.Stop(); }

size_t WmClipboardLargestText() { return g_largestText; }
int WmClipboardTransferMs() { return g_transferMs; }
void WmSetClipboardBounds(size_t largestText, int transferMs) {
  g_largestText = largestText;
  g_transferMs = transferMs;
}
