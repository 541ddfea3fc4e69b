// The words of the X drag-and-drop protocol and the helpers both sides of a
// drag use: atoms, file URIs, reading properties, messages, and waiting for
// answers on the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace WmXdnd {

const long kVersion = 5;
// How long a peer may take to answer a request of the protocol.
const int kAnswerMs = 2000;
// How long a target may take to answer the last position before a drop.
const int kStatusMs = 10000;
// How long a target may take to finish a drop (a promised file is written
// meanwhile, perhaps after the user answered an alert).
const int kFinishMs = 60000;
// The bounds of a list of files coming in or going out, as a whole: its
// size and the time from its start (unless a test set others).
extern size_t g_listBytes;
extern int g_listMs;
// A list too long to build, read or check within one step of the
// program's loop is done a slice of at most this long a step, so that the program draws
// and answers between slices.
const int kSliceMs = 8;
// The most bytes of a list sent in one request: a list larger goes in
// pieces of this size, one piece for each that the target read.
const size_t kPieceBytes = size_t{256} << 10;

struct Atoms {
  Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
      actionMove, actionLink, actionPrivate, actionAsk, actionList, uriList, directSave, textPlain, targets,
      data, timestamp, incr, asks, wake;
  explicit Atoms(Display* d) {
    aware = XInternAtom(d, "XdndAware", False);
    proxy = XInternAtom(d, "XdndProxy", False);
    enter = XInternAtom(d, "XdndEnter", False);
    position = XInternAtom(d, "XdndPosition", False);
    status = XInternAtom(d, "XdndStatus", False);
    leave = XInternAtom(d, "XdndLeave", False);
    drop = XInternAtom(d, "XdndDrop", False);
    finished = XInternAtom(d, "XdndFinished", False);
    selection = XInternAtom(d, "XdndSelection", False);
    typeList = XInternAtom(d, "XdndTypeList", False);
    actionCopy = XInternAtom(d, "XdndActionCopy", False);
    actionMove = XInternAtom(d, "XdndActionMove", False);
    actionLink = XInternAtom(d, "XdndActionLink", False);
    actionPrivate = XInternAtom(d, "XdndActionPrivate", False);
    actionAsk = XInternAtom(d, "XdndActionAsk", False);
    actionList = XInternAtom(d, "XdndActionList", False);
    uriList = XInternAtom(d, "text/uri-list", False);
    directSave = XInternAtom(d, "XdndDirectSave0", False);
    textPlain = XInternAtom(d, "text/plain", False);
    targets = XInternAtom(d, "TARGETS", False);
    data = XInternAtom(d, "WINL_XDND_DATA", False);
    timestamp = XInternAtom(d, "WINL_XDND_TIME", False);
    incr = XInternAtom(d, "INCR", False);
    // On a drag's window: its source asks its user before it writes a
    // promised file over another, and tells the name it wrote.
    asks = XInternAtom(d, "WINL_XDND_ASKS", False);
    // Sent to a window of ours to wake the program's loop (see Wake).
    wake = XInternAtom(d, "WINL_XDND_WAKE", False);
  }
};

std::string HostName();
// A file URI of an absolute path, its bytes escaped where a URI needs it;
// or appended to *out.
std::string FileURI(const std::string& path, const std::string& host);
void AppendFileURI(std::string* out, const char* path, const std::string& host);
// The local path of a file URI ("file:/p", "file:///p", "file://host/p"
// with this host or "localhost"); empty for anything else, a malformed
// escape or a NUL in the path.
std::string PathOfURI(const std::string& uri);
// The local path of the line of a text/uri-list that starts at *at, which
// moves past the line: one URI a line, lines ended by CR LF (or LF), '#'
// lines are comments. Empty for a comment, a blank line or what is no
// local file URI.
std::string PathOfURIListLine(const char* list, size_t size, size_t* at);
// A dropped name a window may be given: a plain file or a folder (through
// links), named without "." or ".." steps.
bool Passable(const std::string& path);
std::string LastComponent(const std::string& path);
std::string TypeOf(const std::string& name);

// A whole property of window, whatever its size, as bytes (8-bit) or words
// (32-bit, as longs), read piece by piece; false when it is missing or
// changed its type meanwhile. With remove it is deleted once read whole.
bool ReadProperty(Display* d, Window window, Atom property, Atom* type, int* format,
                  std::vector<unsigned char>* bytes, bool remove);
std::string ReadText(Display* d, Window window, Atom property, bool remove);
// XdndAware's version of window; 0 when it has none.
long AwareVersion(Display* d, Window window, const Atoms& a);
// Where the messages for target go: its proxy when it names one that names
// itself, else the target.
Window Destination(Display* d, Window target, const Atoms& a);
void SendMessage(Display* d, Window to, Window about, Atom type, const long (&data)[5]);
// The answer to a request for a selection: where it went (property), or
// None for a refusal.
void SendSelectionNotify(Display* d, Window requestor, Atom selection, Atom target, Atom property, Time time);

int64_t NowMs();
// Waits up to ms for the connection to have input.
void WaitForInput(Display* d, int ms);
// Wakes the program's loop at once, waiting or not, for the next slice of
// a long piece of work: a message to window, a window of ours (whose
// watcher may go on with the work).
void Wake(Display* d, Window window, const Atoms& a);
// The action a target of ours answers, whatever was proposed: the program
// gets the names (or the promised file, written anew) and deletes or links
// nothing, so the source keeps its items: copy; private when proposed.
Atom ActionFor(Atom proposed, const Atoms& a);

}  // namespace WmXdnd
