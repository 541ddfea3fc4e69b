// Named pasteboards and the workspace opener of the window model.
//
// A pasteboard holds data by type name, declared as a whole and then
// filled; its change count grows with each declaration. The general
// pasteboard also carries text to and from other programs: on a display its
// plain-text type is the X CLIPBOARD selection (WindowClipboardX.cpp); in
// memory only otherwise.
//
// The workspace opens web addresses and files with their default programs
// and starts programs (xdg-open and the program itself, with an argument
// vector, never a shell).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class WmPasteboard {
 public:
  // The plain-string type (UTF-8 text).
  static const char kStringType[];
  static WmPasteboard& General();
  // The pasteboard of that name, made at first use (General for "general").
  static WmPasteboard& Named(const std::string& name);

  // Empties the pasteboard and declares the types it will hold, in order.
  // Returns the new change count.
  int DeclareTypes(const std::vector<std::string>& types);
  // Data of a declared type (kept as given: moved in, not copied, when the
  // caller gives it up); false for a type not declared.
  bool SetData(const std::string& type, std::vector<uint8_t> data);
  // Data of a declared type made by make each time it is read, and not
  // before (there may be much of it, and nobody may read it); what make
  // reads is kept by the caller until it sets the type's data again or
  // declares the pasteboard anew. False for a type not declared.
  bool SetDataMaker(const std::string& type, std::function<std::vector<uint8_t>()> make);
  bool SetString(const std::string& type, const std::string& text);
  // The types declared, in order (on the general pasteboard, the text of
  // another program appears as the plain-string type).
  std::vector<std::string> Types() const;
  // False when the type holds no data.
  bool DataForType(const std::string& type, std::vector<uint8_t>* data) const;
  bool StringForType(const std::string& type, std::string* text) const;
  int changeCount() const { return m_changeCount; }
  const std::string& name() const { return m_name; }

  // The link to other programs' text (the general pasteboard only): told
  // of each change, asked for their text when the pasteboard did not set
  // the last one. Set by the X selection bridge.
  struct Bridge {
    virtual ~Bridge() = default;
    virtual void Changed(const std::string* text) = 0;  // null: no text now
    // Whose text stands: the pasteboard's own, another program's (in
    // *text), or none (another program took the clipboard since, and its
    // text did not come: the pasteboard's own is older than that).
    enum Holder { kOwn, kForeign, kNone };
    virtual Holder ForeignText(std::string* text) = 0;
  };
  void SetBridge(Bridge* bridge) { m_bridge = bridge; }
  // Empties every pasteboard (the end of a test).
  static void ResetAll();

 private:
  explicit WmPasteboard(const std::string& name) : m_name(name) {}
  void Told();
  // The pasteboard's own data of type (made now when a maker holds it);
  // null when there is none.
  const std::vector<uint8_t>* Own(const std::string& type, std::vector<uint8_t>* made) const;
  std::string m_name;
  std::vector<std::string> m_types;
  std::map<std::string, std::vector<uint8_t>> m_data;
  std::map<std::string, std::function<std::vector<uint8_t>()>> m_makers;
  int m_changeCount = 0;
  Bridge* m_bridge = nullptr;
};

// The X selection bridge for the general pasteboard's text: started when a
// display can be opened (false otherwise); its own connection and thread,
// stopped and joined at process exit or by WmStopClipboardBridge.
bool WmStartClipboardBridge();
void WmStopClipboardBridge();
// The bounds of each transfer of text with another program, either way:
// the largest text (64 MiB) and the time from its start (5 s; a paste waits
// no longer for another program's text). Tests set smaller ones.
size_t WmClipboardLargestText();
int WmClipboardTransferMs();
void WmSetClipboardBounds(size_t largestText, int transferMs);

namespace WmWorkspace {
// Each starts a program with an argument vector (never a shell) and does
// not wait for it; true when it started. A test may replace the starter.
bool OpenURL(const std::string& url);
bool OpenFile(const std::string& path);
// Opens path with the named program ("TextEdit.app" and other names ending
// in ".app" stand for the default program of the file).
bool OpenFileWithApplication(const std::string& path, const std::string& application);
bool LaunchApplication(const std::string& application);
// Starts argv[0] with argv; replaced in tests.
extern std::function<bool(const std::vector<std::string>& argv)> starter;
}  // namespace WmWorkspace
