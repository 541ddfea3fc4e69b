/*
 * Turns script lines into actions on a plug-in's open editor and answers each with one line on the
 * output stream. Run reads lines through ReadLine, which keeps the editor's window running while
 * it waits, and Execute dispatches each line. Pointer and key commands post ViewEvents stamped
 * with a script clock and deliver them through RunWindow, so a reply can go out early when the
 * events open a popup menu. While a menu is open, its own loop calls back through the pane's input
 * hook into OnMenuWaiting, which runs further commands at a raised m_depth and steps a "menu" walk
 * one level per call. Parameter commands read and set the AudioUnit's global-scope parameters,
 * including by the text a value shows.
 */
#include "host/editor_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "host/end_signals.h"
#include "host/window_editor.h"
#include "platform/corefoundation/CoreFoundation.h"
#include "platform/view/ViewPane.h"
#include "platform/view/ViewTypes.h"

// Each line is indented and ends in a newline, so the block can be printed under other help text
// as it stands.
const char EditorCommands::kUsage[] =
    "                           editor commands (one a line; each answers one line, or\n"
    "                           \"error: ...\"; MODS: shift, control, option, command):\n"
    "                             click X Y [MODS], right-click X Y [MODS],\n"
    "                             double-click X Y [MODS]      at window coordinates\n"
    "                             drag X1 Y1 X2 Y2 [STEPS] [MODS]  left button, STEPS moves (10)\n"
    "                             press X Y [MODS], move X Y [MODS], release X Y [MODS]\n"
    "                                                          a drag by hand, one event each\n"
    "                             wheel X Y STEPS [MODS]       up when positive, down when negative\n"
    "                             key NAME [MODS]              up, down, left, right, space, return,\n"
    "                                                          enter, tab, backspace, delete, escape,\n"
    "                                                          home, end, or one character\n"
    "                             type TEXT                    each character as one key\n"
    "                             menu PATH                    choose in the open popup menu by the\n"
    "                                                          entries' titles: \"Item>Sub item\"\n"
    "                             menu-entries                 the open menu's entries: \"entries:\",\n"
    "                                                          then LEVEL L T R B TITLE | for each\n"
    "                                                          (screen coordinates)\n"
    "                             set-param ID VALUE, get-param ID\n"
    "                             set-param-text ID TEXT       the value the parameter shows as TEXT\n"
    "                                                          (MIDI ports by their names)\n"
    "                             get-param-text ID            the text shown for the value\n"
    "                             wait MS                      run the editor's events this long\n"
    "                             play, stop                   start or stop the host's transport\n"
    "                             sync, png FILE, bitmap-png FILE, quit\n";

namespace {

// The most values walked to find a text.
constexpr int kMostValuesSearched = 4096;
// Script time between two separate clicks: never a double click.
constexpr uint32_t kClickSpacingMs = 1000;

// Null, a failed conversion or a text that does not fit the 1024-byte buffer all give "", since
// CFStringGetCString reports false in those cases.
std::string TextOf(CFStringRef string) {
  char buffer[1024] = {0};
  if (!string || !CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "";
  return buffer;
}

// The whole text must be a decimal number within [minimum, maximum]: "12x" fails on *end, and
// "600001" against a maximum of 600000 fails the range test. errno is cleared first so that an
// ERANGE left by an earlier call is not taken for this one's.
bool ParseInt(const std::string& text, long minimum, long maximum, long* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = strtol(text.c_str(), &end, 10);
  if (*end || errno == ERANGE || v < minimum || v > maximum) return false;
  *value = v;
  return true;
}

// strtod also accepts "inf" and "nan", which isfinite turns away; the magnitude bound keeps the
// value inside float's range so the cast below stays finite.
bool ParseFloat(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = strtod(text.c_str(), &end);
  if (*end || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
  *value = static_cast<float>(v);
  return true;
}

struct SpecialKeyName {
  const char* name;
  ViewSpecialKey key;
};
// Searched by exact, lowercase name for the "key" command; a name that is not listed here is taken
// as a single character instead.
const SpecialKeyName kKeys[] = {
    {"up", kViewSpecialUp},         {"down", kViewSpecialDown},     {"left", kViewSpecialLeft},
    {"right", kViewSpecialRight},   {"space", kViewSpecialSpace},   {"return", kViewSpecialReturn},
    {"enter", kViewSpecialEnter},   {"tab", kViewSpecialTab},       {"backspace", kViewSpecialBackspace},
    {"delete", kViewSpecialDelete}, {"escape", kViewSpecialEscape}, {"home", kViewSpecialHome},
    {"end", kViewSpecialEnd},
};

// The bytes of each UTF-8 character of text; false for a broken sequence.
bool SplitCharacters(const std::string& text, std::vector<std::string>* characters) {
  // Appends to characters without clearing it, so callers pass an empty vector.
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The byte count comes from the lead byte's high bits under UTF-8: 0xxxxxxx gives 1, 110xxxxx
    // gives 2, 1110xxxx gives 3, 11110xxx gives 4, and anything else (a stray continuation byte)
    // gives 0. For example, "é" is C3 A9: 0xC3 >> 5 is 6, so two bytes are taken.
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    // A lead byte whose sequence would run past the end of the text counts as broken.
    if (length == 0 || i + length > text.size()) return false;
    // Each following byte must be a continuation byte of the form 10xxxxxx.
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    characters->push_back(text.substr(i, length));
    i += length;
  }
  return true;
}

// The port name in a MIDI port's text: after the client's name and its
// colon, without an address "client:port" in numbers at the end (ALSA's
// "varno-sim:Varno In 128:0" and JACK's "varno-sim:Varno In" give "Varno In").
std::string PortNameOf(std::string text) {
  // The trailing word is dropped only when it consists of digits and colons, with a colon that is
  // neither its first nor its last character, so "Varno In 128:0" loses "128:0" while a last word
  // like "In" stays.
  const size_t blank = text.rfind(' ');
  if (blank != std::string::npos) {
    const std::string tail = text.substr(blank + 1);
    const size_t colon = tail.find(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < tail.size() &&
        tail.find_first_not_of("0123456789:") == std::string::npos)
      text.erase(blank);
  }
  // Everything after the first colon is the name, so colons inside the port name are kept. A text
  // with no colon at all, such as a plain value text, gives "".
  const size_t colon = text.find(':');
  return colon == std::string::npos ? "" : text.substr(colon + 1);
}

// A key event for one character (space as its special key).
ViewEvent CharacterKey(const std::string& character, uint32_t modifiers) {
  // The character's bytes are copied into the event's text buffer through snprintf, so they are
  // cut to fit that buffer.
  ViewEvent key;
  key.kind = ViewEvent::kKeyPress;
  key.modifiers = modifiers;
  if (character == " ") key.special = kViewSpecialSpace;
  snprintf(key.text, sizeof key.text, "%s", character.c_str());
  key.textCharacters = 1;
  return key;
}

}  // namespace

// The words of a command line, and the text after the command word.
struct EditorCommands::Words {
  // list holds the words split on any whitespace; rest holds everything after the first space that
  // follows the command word, inner spacing included.
  std::vector<std::string> list;
  std::string rest;

  // For "menu Bank A>Program 3", list is {menu, Bank, A>Program, 3} and rest is "Bank A>Program
  // 3". Only a space, not a tab, ends the command word for rest.
  explicit Words(const std::string& line) {
    std::istringstream stream(line);
    for (std::string word; stream >> word;) list.push_back(word);
    const size_t start = line.find_first_not_of(' ');
    const size_t gap = start == std::string::npos ? std::string::npos : line.find(' ', start);
    rest = gap == std::string::npos ? "" : line.substr(gap + 1);
  }
  // Meaningful only for a non-empty list; Execute returns before any use when the line has no
  // words.
  size_t Count() const { return list.size() - 1; }  // arguments
  const std::string& operator[](size_t i) const { return list[i]; }

  // Modifier names from word first on; false for a word that is none.
  bool Modifiers(size_t first, uint32_t* modifiers) const {
    *modifiers = 0;
    // Modifiers may come in any order and repeat, since each is OR'd in. The first word that is
    // not a modifier fails the whole line; a first index past the last word gives true with no
    // modifiers.
    for (size_t i = first; i < list.size(); ++i) {
      if (list[i] == "shift")
        *modifiers |= kViewShift;
      else if (list[i] == "control")
        *modifiers |= kViewControl;
      else if (list[i] == "option")
        *modifiers |= kViewOption;
      else if (list[i] == "command")
        *modifiers |= kViewCommand;
      else
        return false;
    }
    return true;
  }
};

// window must not be null: its pane is fetched here, and later code dereferences m_window without
// a check.
EditorCommands::EditorCommands(EditorWindow* window, AudioUnit unit, EditorCommandHost* host, FILE* out)
    : m_window(window), m_pane(window->Pane()), m_unit(unit), m_host(host), m_out(out) {}

EditorCommands::~EditorCommands() {
  // Removes the hook so that the pane cannot call MenuWaiting with a pointer to this object after
  // it is gone.
  if (m_pane) m_pane->SetInputHook(nullptr, nullptr);
}

// The bytes read from the command stream past the last line taken: a later
// block of commands on the same stream starts with them.
std::string& EditorCommands::ReadAhead() {
  // A function-local static, so there is one buffer for the process, shared by every
  // EditorCommands and kept after any of them is destroyed.
  static std::string bytes;
  return bytes;
}

// Takes each turn in this order: stop checks, then a complete line already buffered, then waiting
// on the window, then a read of up to 4096 bytes.
EditorCommands::LineRead EditorCommands::ReadLine(std::string* line, bool yieldToWindow) {
  std::string& bytes = ReadAhead();
  for (;;) {
    // The host is to end (a signal, or its window closed): no further
    // command runs.
    if (EndSignalHeard() || (m_window && m_window->ClosedByUser())) return LineRead::kEnded;
    // Once input has ended, a last line without '\n' is still handed out; find gives npos there,
    // so substr and erase take all the remaining bytes.
    const size_t end = bytes.find('\n');
    if (end != std::string::npos || (m_inputEnded && !bytes.empty())) {
      *line = bytes.substr(0, end);
      // The CR strip below turns "click 1 2\r\n" into "click 1 2".
      bytes.erase(0, end == std::string::npos ? std::string::npos : end + 1);
      while (!line->empty() && line->back() == '\r') line->pop_back();
      return LineRead::kLine;
    }
    // A null m_in, as in Execute called without Run, ends at once once the buffered lines are used
    // up.
    if (m_inputEnded || !m_in) return LineRead::kEnded;
    const int fd = fileno(m_in);
    // A false from AwaitInput is passed up as kWindow, so the caller can let the window's own loop
    // handle what arrived.
    if (m_window && !m_window->AwaitInput(fd, yieldToWindow)) return LineRead::kWindow;
    // No read: the input may have nothing.
    if (EndSignalHeard() || (m_window && m_window->ClosedByUser())) continue;
    char chunk[4096];
    // A read interrupted by a signal (EINTR) is tried again; end of file or any other error marks
    // the input as ended. errno is only looked at when got is negative, because got == 0 is tested
    // first.
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0)
      bytes.append(chunk, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
      m_inputEnded = true;
  }
}

// Flushing after each line lets a script that waits on a pipe see every answer as soon as it is
// written.
void EditorCommands::Reply(const std::string& text) {
  fprintf(m_out, "%s\n", text.c_str());
  fflush(m_out);
}

// Resets m_quit and m_allOk so Run can be called again. The hook makes a popup menu's loop call
// MenuWaiting, which reads and runs commands while the menu is open.
bool EditorCommands::Run(FILE* in) {
  m_in = in;
  m_quit = false;
  m_allOk = true;
  if (m_pane) m_pane->SetInputHook(&EditorCommands::MenuWaiting, this);
  std::string line;
  while (!m_quit && ReadLine(&line, false) == LineRead::kLine) Execute(line);
  if (m_pane) m_pane->SetInputHook(nullptr, nullptr);
  return m_allOk;
}

// A line runs at m_depth 0 from Run, or at m_depth 1 or more from inside a menu's loop through
// OnMenuWaiting. replied is true when the answer has already gone out during the work.
bool EditorCommands::Execute(const std::string& line) {
  const Words words(line);
  // Blank lines and lines whose first word starts with '#' run nothing and get no answer.
  if (words.list.empty() || words[0][0] == '#') return true;
  const std::string& command = words[0];
  std::string reply, error;
  bool ok = true;
  bool replied = false;
  // MayQuit is asked only at the top level. A quit typed while a menu is open ends the commands
  // without asking.
  if (command == "quit" && words.Count() == 0 && m_depth == 0 && m_host && !m_host->MayQuit()) {
    reply = "quit cancelled: the editor stays open";
  } else if (command == "quit" && words.Count() == 0) {
    m_quit = true;
    // An open menu closes without a choice.
    if (m_depth > 0) {
      ViewEvent escape;
      escape.kind = ViewEvent::kKeyPress;
      escape.special = kViewSpecialEscape;
      for (int i = m_pane->MenuLevelCount(); i > 0; --i) Post(escape);
    }
    reply = "bye";
  } else if (command == "sync" && words.Count() == 0) {
    reply = "synced";
    // Inside a menu, sync answers at once without calling Sync, because the menu's loop already
    // runs the window.
    if (m_depth == 0) replied = RunWindow(reply, [this] { m_window->Sync(); });
  } else if ((command == "png" || command == "bitmap-png") && !words.rest.empty()) {
    // The file name is the rest of the line, so it may contain spaces. On failure the error
    // replaces the prepared reply.
    ok = m_window->WritePng(words.rest, command == "bitmap-png", &error);
    reply = "wrote " + words.rest;
  } else if (command == "wait" && words.Count() == 1) {
    long ms = 0;
    // The bound of 600000 ms allows waits of up to ten minutes.
    if (!ParseInt(words[1], 0, 600000, &ms)) {
      ok = false;
      error = "wait takes 0 to 600000 milliseconds";
    } else {
      // Inside a menu the menu's own loop runs the editor; the script only pauses.
      reply = "waited " + words[1] + " ms";
      if (m_depth == 0)
        replied = RunWindow(reply, [this, ms] { m_window->Pump(static_cast<int>(ms)); });
      else
        m_window->Pause(static_cast<int>(ms));
    }
  } else if (command == "play" || command == "stop") {
    // Extra words after play or stop, a missing host, or a host that refuses all give the same
    // error.
    if (words.Count() != 0 || !m_host || !m_host->SetPlaying(command == "play")) {
      ok = false;
      error = "the host's transport cannot be " + std::string(command == "play" ? "started" : "stopped");
    } else {
      reply = command == "play" ? "playing" : "stopped";
    }
  } else if (command == "menu-entries" && words.Count() == 0) {
    ok = MenuEntries(&reply, &error);
  } else if (command == "menu") {
    ok = ChooseMenu(words.rest, &reply, &error);
    // A successful walk sends its own reply, "chose PATH" at the end or "error: ..." from a failed
    // step, so Execute must not reply again.
    replied = ok;  // answered when the walk ends
  } else if (command == "set-param" || command == "get-param" || command == "set-param-text" ||
             command == "get-param-text") {
    ok = Parameter(command, words, &reply, &error);
  } else if (command == "click" || command == "right-click" || command == "double-click" ||
             command == "drag" || command == "press" || command == "move" || command == "release" ||
             command == "wheel" || command == "key" || command == "type") {
    ok = Input(command, words, &reply, &error);
    // Input only posts the events. At the top level Deliver runs them under RunWindow, so a menu
    // they open can answer early; inside a menu they are left for the menu's loop.
    if (ok && m_depth == 0) replied = RunWindow(reply, [this] { Deliver(); });
  } else {
    ok = false;
    error = "unknown editor command \"" + line + "\" (see vivivi-host --help)";
  }
  // Any failure clears m_allOk for the rest of the run, so Run returns false even when later
  // commands succeed.
  if (!ok) {
    Reply("error: " + error);
    m_allOk = false;
  } else if (!replied) {
    Reply(reply);
  }
  return ok;
}

// The reply waits for the window's work, unless that opens a menu (the
// script's input, or a user's real input handled meanwhile): then it goes
// out as the menu opens, so that a script can walk it. Whether it went.
bool EditorCommands::RunWindow(const std::string& reply, const std::function<void()>& work) {
  // Each reply passed here is non-empty, so an empty m_pendingReply afterwards means OnMenuWaiting
  // has sent it. A click that opens a popup answers "clicked 10 20: a menu is open" at once, and
  // Execute then sends nothing more.
  m_pendingReply = reply;
  work();
  const bool replied = m_pendingReply.empty();
  m_pendingReply.clear();
  return replied;
}

// ---- Input ---------------------------------------------------------------------------

void EditorCommands::Post(ViewEvent event) {
  // Events built without a time take the script clock, so the view sees times that only move
  // forward, ordered as the commands set them.
  if (event.time == 0) event.time = m_eventTime;
  m_pane->PostInput(event);
}

// kind is a ViewEvent::Kind passed as an int and cast back.
void EditorCommands::Pointer(int kind, int x, int y, int button, uint32_t modifiers) {
  ViewEvent event;
  event.kind = static_cast<ViewEvent::Kind>(kind);
  event.x = x;
  event.y = y;
  event.button = button;
  event.modifiers = modifiers;
  Post(event);
}

void EditorCommands::Deliver() {
  if (m_pane) m_pane->RunPending();
}

// Coordinates and counts are limited to ±100000. The numbers lambda reads words 1 to count into v,
// and each caller checks Count first so those words exist.
bool EditorCommands::Input(const std::string& command, const Words& words, std::string* reply,
                           std::string* error) {
  if (!m_pane) return *error = "no editor is open", false;
  long v[5] = {0};
  uint32_t modifiers = 0;
  auto numbers = [&](size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!ParseInt(words[i + 1], -100000, 100000, &v[i])) return false;
    return true;
  };
  const int x = 0, y = 1;
  if (command == "click" || command == "right-click" || command == "double-click") {
    if (words.Count() < 2 || !numbers(2) || !words.Modifiers(3, &modifiers))
      return *error = command + " takes X Y and modifiers", false;
    const int button = command == "right-click" ? 3 : 1;
    // Moving the clock a full kClickSpacingMs keeps clicks from separate commands from being
    // paired as a double click. Starting at 1000: the press is at 2000, the release at 2050, a
    // double click's second press at 2100 and its release at 2150, and the clock ends at 2200.
    m_eventTime += kClickSpacingMs;
    Pointer(ViewEvent::kMotion, static_cast<int>(v[x]), static_cast<int>(v[y]), 0, modifiers);
    const int clicks = command == "double-click" ? 2 : 1;
    for (int c = 0; c < clicks; ++c) {
      Pointer(ViewEvent::kButtonPress, static_cast<int>(v[x]), static_cast<int>(v[y]), button, modifiers);
      m_eventTime += 50;
      Pointer(ViewEvent::kButtonRelease, static_cast<int>(v[x]), static_cast<int>(v[y]), button, modifiers);
      m_eventTime += 50;
    }
    *reply = (command == "click"         ? "clicked"
              : command == "right-click" ? "right-clicked"
                                         : "double-clicked") +
             std::string(" ") + words[1] + " " + words[2];
    return true;
  }
  if (command == "drag") {
    if (words.Count() < 4 || !numbers(4)) return *error = "drag takes X1 Y1 X2 Y2 [STEPS] [MODS]", false;
    size_t next = 5;
    long steps = 10;
    // STEPS is optional. When word 5 does not parse as 1 to 10000 it is read as the first modifier
    // instead, so "drag 0 0 100 50 shift" uses 10 steps with shift.
    if (words.Count() >= 5 && ParseInt(words[5], 1, 10000, &steps)) next = 6;
    if (!words.Modifiers(next, &modifiers)) return *error = "drag takes X1 Y1 X2 Y2 [STEPS] [MODS]", false;
    m_eventTime += kClickSpacingMs;
    Pointer(ViewEvent::kMotion, static_cast<int>(v[0]), static_cast<int>(v[1]), 0, modifiers);
    Pointer(ViewEvent::kButtonPress, static_cast<int>(v[0]), static_cast<int>(v[1]), 1, modifiers);
    for (long s = 1; s <= steps; ++s) {
      m_eventTime += 10;
      // Integer interpolation that lands exactly on the end point at s == steps. From (0,0) to
      // (100,50) in 10 steps, step 3 is at (30,15).
      const int px = static_cast<int>(v[0] + (v[2] - v[0]) * s / steps);
      const int py = static_cast<int>(v[1] + (v[3] - v[1]) * s / steps);
      Pointer(ViewEvent::kMotion, px, py, 0, modifiers | kViewButton1Held);
    }
    m_eventTime += 10;
    Pointer(ViewEvent::kButtonRelease, static_cast<int>(v[2]), static_cast<int>(v[3]), 1, modifiers);
    *reply = "dragged from " + words[1] + " " + words[2] + " to " + words[3] + " " + words[4];
    return true;
  }
  if (command == "press" || command == "move" || command == "release") {
    if (words.Count() < 2 || !numbers(2) || !words.Modifiers(3, &modifiers))
      return *error = command + " takes X Y and modifiers", false;
    // m_buttonDown follows only press and release; click and drag leave it alone.
    if (command == "press" && m_buttonDown) return *error = "the button is down already", false;
    if (command == "release" && !m_buttonDown) return *error = "the button is not down", false;
    const int px = static_cast<int>(v[x]), py = static_cast<int>(v[y]);
    if (command == "press") {
      // Never the second click of a double click.
      m_eventTime += kClickSpacingMs;
      Pointer(ViewEvent::kMotion, px, py, 0, modifiers);
      Pointer(ViewEvent::kButtonPress, px, py, 1, modifiers);
      m_buttonDown = true;
      *reply = "pressed at " + words[1] + " " + words[2];
    } else if (command == "move") {
      m_eventTime += 10;
      // During a hand drag the motion carries the button-held flag, just as drag's own steps do.
      const uint32_t held = m_buttonDown ? static_cast<uint32_t>(kViewButton1Held) : 0u;
      Pointer(ViewEvent::kMotion, px, py, 0, modifiers | held);
      *reply = "moved to " + words[1] + " " + words[2];
    } else {
      m_eventTime += 10;
      Pointer(ViewEvent::kButtonRelease, px, py, 1, modifiers);
      m_buttonDown = false;
      *reply = "released at " + words[1] + " " + words[2];
    }
    return true;
  }
  if (command == "wheel") {
    if (words.Count() < 3 || !numbers(3) || v[2] == 0 || !words.Modifiers(4, &modifiers))
      return *error = "wheel takes X Y STEPS (not 0) and modifiers", false;
    Pointer(ViewEvent::kMotion, static_cast<int>(v[x]), static_cast<int>(v[y]), 0, modifiers);
    // One button press, with no release, is posted for each wheel step: button 4 when STEPS is
    // positive and 5 when negative, spaced 10 ms apart. "wheel 5 5 -3" gives three presses of
    // button 5.
    for (long s = 0; s < std::labs(v[2]); ++s) {
      m_eventTime += 10;
      Pointer(ViewEvent::kButtonPress, static_cast<int>(v[x]), static_cast<int>(v[y]), v[2] > 0 ? 4 : 5,
              modifiers);
    }
    *reply = "wheeled " + words[3] + " at " + words[1] + " " + words[2];
    return true;
  }
  if (command == "key") {
    if (words.Count() < 1 || !words.Modifiers(2, &modifiers))
      return *error = "key takes NAME and modifiers", false;
    const std::string& name = words[1];
    ViewEvent key;
    key.kind = ViewEvent::kKeyPress;
    key.modifiers = modifiers;
    // A name that matches no entry leaves special at the value it was built with, which the next
    // test looks for. "key a control" then becomes the character "a" with control; "key ab" is an
    // error.
    for (const SpecialKeyName& k : kKeys)
      if (name == k.name) key.special = k.key;
    if (key.special == kViewSpecialNone) {
      std::vector<std::string> characters;
      if (!SplitCharacters(name, &characters) || characters.size() != 1)
        return *error = "unknown key \"" + name + "\"", false;
      key = CharacterKey(characters[0], modifiers);
    }
    m_eventTime += 10;
    Post(key);
    *reply = "pressed " + name;
    return true;
  }
  // type
  std::vector<std::string> characters;
  // The rest of the line is used, so spaces are typed too: "type a b" gives three keys (a, space,
  // b), all without modifiers.
  if (words.rest.empty() || !SplitCharacters(words.rest, &characters))
    return *error = "type takes a UTF-8 text", false;
  for (const std::string& character : characters) {
    m_eventTime += 10;
    Post(CharacterKey(character, 0));
  }
  *reply = "typed " + std::to_string(characters.size()) + " characters";
  return true;
}

// ---- Popup menus ------------------------------------------------------------------------

bool EditorCommands::MenuWaiting(void* self) { return static_cast<EditorCommands*>(self)->OnMenuWaiting(); }

// Called by an open menu's loop. A "menu" walk under way takes precedence; otherwise the answer of
// the command that opened the menu goes out first, then one command is read and run. false is
// returned only when the commands are to end.
bool EditorCommands::OnMenuWaiting() {
  if (!m_menuPath.empty()) return ContinueMenuWalk();
  if (!m_pendingReply.empty()) {
    Reply(m_pendingReply + ": a menu is open");
    m_pendingReply.clear();
  }
  if (m_quit) return false;
  std::string line;
  // Real input through the window (a click on an entry) goes to the menu's
  // loop while no command has come.
  const LineRead read = ReadLine(&line, true);
  // Real input arrived for the window: control goes back to the menu's loop without a command
  // having run.
  if (read == LineRead::kWindow) return true;
  if (read == LineRead::kEnded) {
    m_quit = true;
    return false;
  }
  // Raising m_depth makes the command skip RunWindow and makes menu and menu-entries available.
  ++m_depth;
  Execute(line);
  --m_depth;
  return true;
}

// Only available inside a menu's loop (m_depth above 0). "Bank A>Program 3" splits into {"Bank A",
// "Program 3"}; an empty path, "A>>B" or a trailing '>' contains an empty title and is refused.
bool EditorCommands::ChooseMenu(const std::string& path, std::string* reply, std::string* error) {
  if (!m_pane || m_depth == 0 || m_pane->MenuLevelCount() == 0)
    return *error = "no popup menu is open (open one with a click first)", false;
  std::vector<std::string> titles;
  for (size_t start = 0;;) {
    const size_t mark = path.find('>', start);
    titles.push_back(path.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
    if (mark == std::string::npos) break;
    start = mark + 1;
  }
  for (const std::string& title : titles)
    if (title.empty()) return *error = "menu takes a path of entry titles such as \"Item>Sub item\"", false;
  m_menuPath = titles;
  m_menuStep = 0;
  *reply = "chose " + path;
  // The first step now; the menu's loop calls back for the others.
  return ContinueMenuWalk();
}

// Lists every level from 0 up; entries with an empty title are left out. A reply looks like
// "entries: 0 10 20 110 38 TITLE |".
bool EditorCommands::MenuEntries(std::string* reply, std::string* error) {
  if (!m_pane || m_depth == 0 || m_pane->MenuLevelCount() == 0)
    return *error = "no popup menu is open (open one with a click first)", false;
  *reply = "entries:";
  for (int level = 0; level < m_pane->MenuLevelCount(); ++level)
    for (int i = 0; i < m_pane->MenuItemCount(level); ++i) {
      ViewPaneMenuItem item;
      if (!m_pane->MenuItemAt(level, i, &item) || !item.title[0]) continue;
      char place[96];
      snprintf(place, sizeof place, " %d %d %d %d %d ", level, item.screen.L, item.screen.T, item.screen.R,
               item.screen.B);
      *reply += place + std::string(item.title) + " |";
    }
  return true;
}

void EditorCommands::EndMenuWalk() {
  m_menuPath.clear();
  m_menuStep = 0;
}

// Each call handles one level: step k looks for its title among the entries of level k. A step
// that is not the last only moves the pointer onto the entry so that its submenu opens, then
// returns; the menu's loop calls back through OnMenuWaiting for the next step. The last step
// clicks the entry.
bool EditorCommands::ContinueMenuWalk() {
  const std::string path = [&] {
    std::string p;
    for (size_t i = 0; i < m_menuPath.size(); ++i) p += (i ? ">" : "") + m_menuPath[i];
    return p;
  }();
  const int level = static_cast<int>(m_menuStep);
  const std::string& title = m_menuPath[m_menuStep];
  std::string error;
  ViewPaneMenuItem item;
  int found = -1;
  std::string shown;
  // The level for this step is not open, so the entry chosen at the previous step opened no
  // submenu.
  if (level >= m_pane->MenuLevelCount()) {
    error = "the menu did not open a submenu for \"" + m_menuPath[m_menuStep - 1] + "\"";
  } else {
    // The first entry with an equal title wins. The titles of the others are gathered, up to about
    // 400 characters, for the error message.
    for (int i = 0; i < m_pane->MenuItemCount(level) && found < 0; ++i) {
      ViewPaneMenuItem candidate;
      if (!m_pane->MenuItemAt(level, i, &candidate)) continue;
      if (title == candidate.title) {
        found = i;
        item = candidate;
      } else if (candidate.title[0] && shown.size() < 400) {
        shown += std::string(shown.empty() ? "" : ", ") + "\"" + candidate.title + "\"";
      }
    }
    const bool last = m_menuStep + 1 == m_menuPath.size();
    if (found < 0)
      error = "no entry \"" + title + "\" in the menu (it shows " + (shown.empty() ? "nothing" : shown) + ")";
    else if (last && !item.choosable)
      error = "the entry \"" + title + "\" cannot be chosen";
    else if (!last && !item.hasSubmenu)
      error = "the entry \"" + title + "\" opens no submenu";
  }
  // On a failed step the menu is closed level by level and the walk is dropped. true keeps the
  // menu's loop running so that it can handle the escapes.
  if (!error.empty()) {
    Reply("error: " + error);
    m_allOk = false;
    EndMenuWalk();
    // The menu closes without a choice, level by level.
    ViewEvent escape;
    escape.kind = ViewEvent::kKeyPress;
    escape.special = kViewSpecialEscape;
    for (int i = m_pane->MenuLevelCount(); i > 0; --i) Post(escape);
    return true;
  }
  ViewEvent pointer;
  pointer.target = ViewEvent::kMenu;
  pointer.menuLevel = level;
  // The pointer goes to the entry's centre in screen coordinates: for L 10 and R 110, x is 60.
  pointer.rootX = pointer.x = (item.screen.L + item.screen.R) / 2;
  pointer.rootY = pointer.y = (item.screen.T + item.screen.B) / 2;
  pointer.kind = ViewEvent::kMotion;
  m_eventTime += 10;
  Post(pointer);
  if (m_menuStep + 1 < m_menuPath.size()) {
    ++m_menuStep;
    return true;
  }
  pointer.kind = ViewEvent::kButtonPress;
  pointer.button = 1;
  Post(pointer);
  pointer.kind = ViewEvent::kButtonRelease;
  m_eventTime += 50;
  pointer.time = m_eventTime;
  Post(pointer);
  EndMenuWalk();
  Reply("chose " + path);
  return true;
}

// ---- Parameters ------------------------------------------------------------------------

bool EditorCommands::TextOfValue(AudioUnitParameterID id, const float* value, std::string* text) {
  AudioUnitParameterStringFromValue request{};
  request.inParamID = id;
  request.inValue = value;
  uint32_t size = sizeof request;
  if (AudioUnitGetProperty(m_unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                           &request, &size) != noErr ||
      !request.outString)
    return false;
  *text = TextOf(request.outString);
  CFRelease(request.outString);
  return true;
}

// The unit's own parsing of the text comes first. outValue is preset to NaN, so a value still not
// finite afterwards means the unit did not read the text.
bool EditorCommands::FindValueByText(AudioUnitParameterID id, const std::string& text, float* value,
                                     std::string* error) {
  // The unit's own reading of the text first.
  AudioUnitParameterValueFromString request{};
  request.inParamID = id;
  request.inString = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  request.outValue = NAN;
  uint32_t size = sizeof request;
  const OSStatus status = AudioUnitGetProperty(m_unit, kAudioUnitProperty_ParameterValueFromString,
                                               kAudioUnitScope_Global, 0, &request, &size);
  // CFStringCreateWithCString can return null for text that is not UTF-8; the unit is asked
  // anyway, and only a non-null string is released.
  if (request.inString) CFRelease(request.inString);
  if (status != noErr) return *error = "no parameter " + std::to_string(id), false;
  if (std::isfinite(request.outValue)) {
    *value = request.outValue;
    return true;
  }
  // Else the texts of its values from 0 on (up to the first value shown as
  // its bare number), a MIDI port's by its name after the client's.
  std::string shown;
  // The walk stops at the first value above 0 that shows as its own number (value 2 showing "2"),
  // or when a text cannot be read. A match compares PortNameOf(t) with the text, so only texts
  // that contain a colon can match: "varno-sim:Varno In 128:0" matches "Varno In", while a plain
  // text such as "Off" gives "" and never does.
  for (int v = 0; v < kMostValuesSearched; ++v) {
    const float candidate = static_cast<float>(v);
    std::string t;
    if (!TextOfValue(id, &candidate, &t) || (v > 0 && t == std::to_string(v))) break;
    if (shown.size() < 400) shown += std::string(shown.empty() ? "" : ", ") + "\"" + t + "\"";
    if (PortNameOf(t) == text) {
      *value = candidate;
      return true;
    }
  }
  *error = "parameter " + std::to_string(id) + " shows no \"" + text + "\" (it shows " + shown + ")";
  return false;
}

// IDs may be 0 to INT32_MAX. set-param-text takes its TEXT from the rest of the line after the ID
// word, spaces included: "set-param-text 5 Varno In" sets parameter 5 to the value found for
// "Varno In" and answers "parameter 5 set to 3 (Varno In)" when that value is 3.
bool EditorCommands::Parameter(const std::string& command, const Words& words, std::string* reply,
                               std::string* error) {
  long id = 0;
  if (words.Count() < 1 || !ParseInt(words[1], 0, INT32_MAX, &id))
    return *error = command + " takes a parameter ID first", false;
  const AudioUnitParameterID parameter = static_cast<AudioUnitParameterID>(id);
  if (command == "get-param" || command == "get-param-text") {
    if (words.Count() != 1) return *error = command + " takes a parameter ID", false;
    if (command == "get-param-text") {
      std::string text;
      if (!TextOfValue(parameter, nullptr, &text)) return *error = "cannot read parameter " + words[1], false;
      *reply = "parameter " + words[1] + " shows: " + text;
      return true;
    }
    AudioUnitParameterValue value = 0;
    const OSStatus status = AudioUnitGetParameter(m_unit, parameter, kAudioUnitScope_Global, 0, &value);
    if (status != noErr)
      return *error = "cannot read parameter " + words[1] + " (status " + std::to_string(status) + ")", false;
    char text[64];
    snprintf(text, sizeof text, "parameter %ld: %g", id, value);
    *reply = text;
    return true;
  }
  float value = 0;
  std::string valueText;
  if (command == "set-param") {
    if (words.Count() != 2 || !ParseFloat(words[2], &value))
      return *error = "set-param takes ID VALUE", false;
  } else {
    const size_t gap = words.rest.find(' ');
    valueText = gap == std::string::npos ? "" : words.rest.substr(gap + 1);
    if (valueText.empty()) return *error = "set-param-text takes ID TEXT", false;
    if (!FindValueByText(parameter, valueText, &value, error)) return false;
  }
  // Global scope, element 0 and a buffer offset of 0 frames, so the value is set at once.
  const OSStatus status = AudioUnitSetParameter(m_unit, parameter, kAudioUnitScope_Global, 0, value, 0);
  if (status != noErr)
    return *error = "cannot set parameter " + words[1] + " (status " + std::to_string(status) + ")", false;
  char text[64];
  snprintf(text, sizeof text, "parameter %ld set to %g", id, value);
  *reply = text + (valueText.empty() ? "" : " (" + valueText + ")");
  return true;
}
