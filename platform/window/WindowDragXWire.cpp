// The words of the X drag-and-drop protocol and the helpers both sides of a
// drag use.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window/WindowDragXWire.h"

namespace WmXdnd {

size_t g_listBytes = size_t{64} << 20;
int g_listMs = 10000;

// Words of a property read at a time.
const long kReadWords = 1 << 16;

std::string HostName() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  name[sizeof name - 1] = 0;
  return name;
}

static bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

void AppendFileURI(std::string* out, const char* path, const std::string& host) {
  static const char kHex[] = "0123456789ABCDEF";
  out->append("file://").append(host);
  for (const char* at = path; *at; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (Unreserved(c)) {
      out->push_back(static_cast<char>(c));
    } else {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    }
  }
}

std::string FileURI(const std::string& path, const std::string& host) {
  std::string out;
  AppendFileURI(&out, path.c_str(), host);
  return out;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file URI ("file:/p", "file:///p", "file://host/p"
// with this host or "localhost"); empty for anything else, a malformed
// escape or a NUL in the path.
std::string PathOfURI(const std::string& uri) {
  if (uri.compare(0, 5, "file:") != 0) return std::string();
  std::string rest = uri.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return std::string();
    const std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && host != "localhost" && host != HostName()) return std::string();
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::string();
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (high < 0 || low < 0) return std::string();
    const char c = static_cast<char>(high * 16 + low);
    if (c == 0) return std::string();
    path += c;
    i += 2;
  }
  return path;
}

std::string PathOfURIListLine(const char* list, size_t size, size_t* at) {
  const size_t start = *at;
  const void* newline = start < size ? memchr(list + start, '\n', size - start) : nullptr;
  size_t end = newline ? static_cast<size_t>(static_cast<const char*>(newline) - list) : size;
  *at = end + 1;
  while (end > start && (list[end - 1] == '\r' || list[end - 1] == ' ')) --end;
  if (end == start || list[start] == '#') return std::string();
  return PathOfURI(std::string(list + start, end - start));
}

bool Passable(const std::string& path) {
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(at, end - at);
    if (step == "." || step == "..") return false;
    at = end + 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TypeOf(const std::string& name) {
  const std::string last = LastComponent(name);
  const size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(dot + 1);
}

// A whole property of window, whatever its size, as bytes (8-bit) or words
// (32-bit, as longs), read piece by piece; false when it is missing or
// changed its type meanwhile. With remove it is deleted once read whole.
bool ReadProperty(Display* d, Window window, Atom property, Atom* type, int* format,
                  std::vector<unsigned char>* bytes, bool remove) {
  bytes->clear();
  *type = None;
  *format = 0;
  for (long offset = 0;;) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const unsigned long mark = WmXConnection::Mark();
    const int status = XGetWindowProperty(d, window, property, offset, kReadWords, False, AnyPropertyType,
                                          &actualType, &actualFormat, &count, &after, &data);
    const bool failed = WmXConnection::FailedSince(mark);
    if (status != Success || failed || actualType == None ||
        (offset && (actualType != *type || actualFormat != *format))) {
      if (data) XFree(data);
      return false;
    }
    const size_t unit = actualFormat == 8 ? 1 : actualFormat == 16 ? sizeof(short) : sizeof(long);
    if (data) bytes->insert(bytes->end(), data, data + count * unit);
    if (data) XFree(data);
    *type = actualType;
    *format = actualFormat;
    // Offsets count 32-bit units of the property's own bytes.
    offset += static_cast<long>(count * static_cast<unsigned>(actualFormat) / 32);
    if (after == 0) break;
    if (count == 0) return false;
  }
  if (remove) XDeleteProperty(d, window, property);
  return true;
}

std::string ReadText(Display* d, Window window, Atom property, bool remove) {
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
  if (!ReadProperty(d, window, property, &type, &format, &bytes, remove) || format != 8) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

// XdndAware's version of window; 0 when it has none.
long AwareVersion(Display* d, Window window, const Atoms& a) {
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
  if (!ReadProperty(d, window, a.aware, &type, &format, &bytes, false) || format != 32 ||
      bytes.size() < sizeof(long))
    return 0;
  long version;
  memcpy(&version, bytes.data(), sizeof version);
  return version;
}

// Where the messages for target go: its proxy when it names one that names
// itself, else the target.
Window Destination(Display* d, Window target, const Atoms& a) {
  auto proxyOf = [&](Window w) -> Window {
    Atom type;
    int format;
    std::vector<unsigned char> bytes;
    if (!ReadProperty(d, w, a.proxy, &type, &format, &bytes, false) || type != XA_WINDOW || format != 32 ||
        bytes.size() < sizeof(long))
      return 0;
    long id;
    memcpy(&id, bytes.data(), sizeof id);
    return static_cast<Window>(id);
  };
  const Window proxy = proxyOf(target);
  return proxy && proxyOf(proxy) == proxy ? proxy : target;
}

void SendMessage(Display* d, Window to, Window about, Atom type, const long (&data)[5]) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

void SendSelectionNotify(Display* d, Window requestor, Atom selection, Atom target, Atom property,
                         Time time) {
  XEvent e{};
  e.xselection.type = SelectionNotify;
  e.xselection.display = d;
  e.xselection.requestor = requestor;
  e.xselection.selection = selection;
  e.xselection.target = target;
  e.xselection.property = property;
  e.xselection.time = time;
  XSendEvent(d, requestor, False, NoEventMask, &e);
  XFlush(d);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits up to ms for the connection to have input.
void WaitForInput(Display* d, int ms) {
  if (XPending(d) > 0) return;
  pollfd fd{XConnectionNumber(d), POLLIN, 0};
  poll(&fd, 1, ms);
}

void Wake(Display* d, Window window, const Atoms& a) {
  const long nothing[5] = {0, 0, 0, 0, 0};
  SendMessage(d, window, window, a.wake, nothing);
}

// The action a target of ours answers, whatever was proposed: the program
// gets the names (or the promised file, written anew) and deletes or links
// nothing, so the source keeps its items: copy; private when proposed.
Atom ActionFor(Atom proposed, const Atoms& a) {
  return proposed == a.actionPrivate ? a.actionPrivate : a.actionCopy;
}

}  // namespace WmXdnd
