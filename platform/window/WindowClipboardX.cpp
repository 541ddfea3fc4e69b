// The general pasteboard's text as the X CLIPBOARD selection: a connection
// and an unmapped window of its own, served by one thread. The thread
// claims the selection when the pasteboard gets text, answers other
// programs' requests for it (TARGETS, UTF8_STRING, STRING, TEXT), and
// fetches their text when the pasteboard is read while another program
// holds the selection.
//
// Every transfer, either way, is bounded as a whole: texts of up to
// WmClipboardLargestText() bytes, each transfer given
// WmClipboardTransferMs() from its start. A text larger than one request
// goes in pieces (INCR). Transfers run side by side on the thread, so a
// program that stops reading or writing holds up no other transfer; a
// transfer that fails leaves nothing behind for the next. Protocol errors
// on the connection (a requestor gone before its answer) are noted, never
// fatal; a connection that breaks ends the thread, not the program.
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

class XClipboard : public WmPasteboard::Bridge {
 public:
  static XClipboard* Open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return new XClipboard(display);
  }
  ~XClipboard() override {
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
    XlibBackend::UnwatchErrors(m_display);
    // A broken connection is left as it is: Xlib keeps it locked.
    if (!m_broken) {
      XDestroyWindow(m_display, m_window);
      XCloseDisplay(m_display);
    }
    close(m_wake[0]);
    close(m_wake[1]);
  }

  void Changed(const std::string* text) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (text) {
      m_text = std::make_shared<const std::string>(*text);
      m_claim = true;
      m_release = false;
    } else {
      m_release = true;
      m_claim = false;
    }
    Wake();
  }

  Holder ForeignText(std::string* text) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_broken || m_owned || m_claim) return kOwn;  // the pasteboard's own text stands
    const unsigned long ticket = ++m_asked;
    Wake();
    // The thread answers within the transfer's bound; the wait's own
    // bound only guards against a thread that stopped.
    m_cv.wait_for(lock, std::chrono::milliseconds(g_transferMs + 1000),
                  [&] { return m_answered >= ticket || m_broken; });
    if (m_answered != ticket) return m_broken ? kOwn : kNone;
    if (m_holder == kForeign) text->swap(m_foreign);
    m_foreign.clear();
    return m_holder;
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

  explicit XClipboard(Display* display) : m_display(display) {
    XlibBackend::WatchErrors(display);
    XSetIOErrorExitHandler(display, &XClipboard::Broke, this);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;  // pieces of incoming texts
    m_window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    m_clipboard = XInternAtom(display, "CLIPBOARD", False);
    m_utf8 = XInternAtom(display, "UTF8_STRING", False);
    m_targets = XInternAtom(display, "TARGETS", False);
    m_textAtom = XInternAtom(display, "TEXT", False);
    m_incr = XInternAtom(display, "INCR", False);
    for (int i = 0; i < kReadProperties; ++i)
      m_properties[i] = XInternAtom(display, ("WINL_CLIPBOARD_" + std::to_string(i)).c_str(), False);
    const long words =
        XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
    m_piece = std::max<size_t>(4096, std::min<size_t>(256 * 1024, static_cast<size_t>(words) * 4 / 2));
    XFlush(display);
    if (pipe(m_wake) != 0) m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { Run(); });
  }

  // The connection broke (the server went away): the thread ends.
  static void Broke(Display*, void* self) {
    auto* clipboard = static_cast<XClipboard*>(self);
    std::lock_guard<std::mutex> lock(clipboard->m_mutex);
    clipboard->m_broken = true;
    clipboard->m_cv.notify_all();
  }

  void Wake() {
    const char byte = 1;
    if (m_wake[1] >= 0) (void)!write(m_wake[1], &byte, 1);
  }

  void Run() {
    while (!m_stop && !m_broken) {
      pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      if (!XPending(m_display)) poll(fds, 2, WaitMs());
      if (fds[1].revents & POLLIN) {
        char drain[64];
        (void)!read(m_wake[0], drain, sizeof drain);
      }
      Requests();
      while (!m_broken && XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        Handle(event);
      }
      if (!m_broken) Expire();
      if (!m_broken) XFlush(m_display);
    }
  }

  // Until the next transfer's bound (a second at most).
  int WaitMs() const {
    int64_t next = NowMs() + 1000;
    if (m_incoming) next = std::min(next, m_incoming->deadline);
    for (const auto& out : m_outgoing) next = std::min(next, out.second.deadline);
    return static_cast<int>(std::max<int64_t>(0, next - NowMs()));
  }

  // What the main thread asked for.
  void Requests() {
    bool claim = false, release = false;
    unsigned long asked = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      std::swap(claim, m_claim);
      std::swap(release, m_release);
      if (m_asked > m_started) asked = m_started = m_asked;
    }
    if (claim) {
      XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
      const bool owned = XGetSelectionOwner(m_display, m_clipboard) == m_window;
      std::lock_guard<std::mutex> lock(m_mutex);
      m_owned = owned;
      m_lost = !owned;
    } else if (release) {
      bool owned;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        owned = m_owned;
        m_owned = false;
        m_text.reset();
      }
      if (owned) XSetSelectionOwner(m_display, m_clipboard, None, CurrentTime);
    }
    if (asked) StartReading(asked);
  }

  void StartReading(unsigned long ticket) {
    if (m_incoming) Finish(kNone, std::string());  // given up by its asker
    const Window owner = XGetSelectionOwner(m_display, m_clipboard);
    if (owner == m_window || owner == None) {
      // Nobody else holds the clipboard: the pasteboard's own text stands,
      // unless another program took the clipboard since it was set.
      bool lost;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        lost = m_lost && owner == None;
      }
      m_incoming = Incoming{ticket, 0, 0, false, std::string(), 0};
      Finish(lost ? kNone : kOwn, std::string());
      return;
    }
    const Atom property = m_properties[ticket % kReadProperties];
    XDeleteProperty(m_display, m_window, property);
    XConvertSelection(m_display, m_clipboard, m_utf8, property, m_window, CurrentTime);
    m_incoming = Incoming{ticket, property, m_utf8, false, std::string(), NowMs() + g_transferMs};
  }

  // The read ends: its asker hears how.
  void Finish(Holder holder, std::string text) {
    if (!m_incoming) return;
    if (m_incoming->property) XDeleteProperty(m_display, m_window, m_incoming->property);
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
        Unfollow(requestor);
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
    if (owned && text && request.selection == m_clipboard) {
      if (request.target == m_targets) {
        const Atom targets[] = {m_targets, m_utf8, XA_STRING, m_textAtom};
        XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 4);
        reply.property = property;
      } else if ((request.target == m_utf8 || request.target == XA_STRING || request.target == m_textAtom) &&
                 text->size() <= g_largestText) {
        const Atom type = request.target == XA_STRING ? XA_STRING : m_utf8;
        if (text->size() > m_piece) {
          // In pieces: the size first, each piece once the requestor
          // deleted the last, then an empty one.
          const auto key = std::make_pair(request.requestor, property);
          if (!m_outgoing.count(key)) {
            XSelectInput(m_display, request.requestor, PropertyChangeMask | StructureNotifyMask);
            const long size = static_cast<long>(text->size());
            XChangeProperty(m_display, request.requestor, property, m_incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            m_outgoing[key] = Outgoing{text, type, 0, NowMs() + g_transferMs};
            reply.property = property;
          }
        } else {
          XChangeProperty(m_display, request.requestor, property, type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text->data()),
                          static_cast<int>(text->size()));
          reply.property = property;
        }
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
      Unfollow(e.window);
    }
  }

  // A requestor gone: its transfers end.
  void Gone(Window window) {
    for (auto it = m_outgoing.begin(); it != m_outgoing.end();)
      it = it->first.first == window ? m_outgoing.erase(it) : std::next(it);
  }

  // No more events of a requestor without transfers (its errors, when it
  // is gone, are noted and passed over).
  void Unfollow(Window requestor) {
    for (const auto& out : m_outgoing)
      if (out.first.first == requestor) return;
    XSelectInput(m_display, requestor, NoEventMask);
  }

  Display* m_display;
  Window m_window = 0;
  Atom m_clipboard = 0, m_utf8 = 0, m_targets = 0, m_textAtom = 0, m_incr = 0;
  Atom m_properties[kReadProperties] = {};
  size_t m_piece = 4096;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  // The thread's own.
  std::optional<Incoming> m_incoming;
  std::map<std::pair<Window, Atom>, Outgoing> m_outgoing;  // by requestor and property
  std::mutex m_mutex;
  std::condition_variable m_cv;
  // Guarded by m_mutex.
  std::shared_ptr<const std::string> m_text;
  bool m_owned = false, m_claim = false, m_release = false;
  bool m_lost = false;  // another program took the clipboard since our text was set
  std::atomic<bool> m_broken{false};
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
