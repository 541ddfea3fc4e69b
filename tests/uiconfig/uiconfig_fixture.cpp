/*
 * Stands in for the editor's graphics, the control factory and the log so the UI-config reader can
 * be run in tests. DescriptionGraphics serves enciphered resource files from an in-memory map
 * keyed by base name, records every name asked for, and answers bitmap loads with blank in-memory
 * bitmaps sized from a table of frame counts. RecordingManager replaces each control factory
 * method with one text line in `calls`, so a test can compare what the reader asked to build.
 * UIConfigTest gives each test a fresh editor, a private temporary log file, a graphics object and
 * a manager, and turns the log into stripped message lines that `logged` searches.
 */
#include "tests/uiconfig/uiconfig_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FileEncrypt/resource_cipher.h"
#include "FileEncrypt/resource_key.h"
#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/pix/pix.h"

namespace {

// Strips everything up to the last slash, so "resources/sysex.tea" gives "sysex.tea" and a name
// with no slash is returned whole.
std::string baseNameOf(const char* name) {
  // A null name is treated as empty, so it gives "" and matches no served file.
  const std::string text = name ? name : "";
  const std::string::size_type slash = text.find_last_of('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Frame counts of the editor's multi-frame images, by file.
const struct {
  // Matched exactly against a base name by imageSizeOf.
  const char* file;
  // Number of frames stacked vertically in the strip.
  int frames;
} kStrips[] = {
    {"knob-varnox-normal-21.png", 21},
    {"knob-varnox-normal-97.png", 97},
    {"knob-varnox-normal-fc.png", 128},
    {"knob-varnox-normal.png", 128},
    {"btn-lock-white.png", 2},
    {"btn-lock-black.png", 2},
    {"button-pink.png", 2},
    {"button-red.png", 2},
    {"button-grey.png", 2},
    {"button-blue.png", 2},
    {"checkbox-button.png", 2},
    {"btn-search.png", 2},
    {"singleledred.png", 2},
    {"tripleledred.png", 3},
    {"quadledred.png", 4},
    {"7ledred.png", 7},
    {"singleledgreen.png", 2},
    {"octoledred.png", 8},
    {"btn-lib-display-categories.png", 2},
};

// These overloads turn each factory argument into the text written into a recorded call line.
std::string text(int v) { return std::to_string(v); }
// Uses default stream formatting: 2048.0 gives "2048" and 0.5 gives "0.5".
std::string text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
std::string text(bool v) { return v ? "true" : "false"; }
// Written as "partner,second,value"; for example partner 3, second 7 and value 1 give "3,7,1".
std::string text(const LinkInfo& link) {
  return text(link.partnerParam) + "," + text(link.secondParam) + "," + text(link.linkValue);
}
// Brackets keep the list a single token in the call line: {"saw", "pulse"} gives "[saw|pulse]" and
// an empty list gives "[]".
std::string text(const Values& values) {
  std::string joined = "[";
  for (size_t i = 0; i < values.size(); ++i) joined += (i ? "|" : "") + values[i];
  return joined + "]";
}

}  // namespace

// A null layer means the control goes straight onto the graphics, so it is recorded as "gui".
std::string layerName(const ControlLayer* layer) { return layer ? layer->name : "gui"; }

// googletest uses this overload to print an IRECT in failure messages, as "(L, T, R, B)".
void PrintTo(const IRECT& r, std::ostream* out) {
  *out << "(" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << ")";
}

// Per-frame size and frame count for an image file; the bitmap height is frameHeight times frames.
ImageSize imageSizeOf(const std::string& baseName) {
  // Listed knob strips get 41 by 41 frames and other listed strips get 30 by 20;
  // "knob-varnox-normal-21.png" gives 41, 41 and 21 frames.
  for (const auto& strip : kStrips)
    if (baseName == strip.file)
      return baseName.compare(0, 5, "knob-") == 0 ? ImageSize{41, 41, strip.frames}
                                                  : ImageSize{30, 20, strip.frames};
  // Any file not in the table is treated as a single 16 by 12 frame.
  return ImageSize{16, 12, 1};
}

// ---- DescriptionGraphics ----------------------------------------------------------

char* DescriptionGraphics::OSLoadFile(int, const char* name) {
  const std::string base = baseNameOf(name);
  // Recorded before the lookup, so files that are not served still appear in loadedFiles in
  // request order; tests rely on this to check which files the reader tried.
  loadedFiles.push_back(base);
  const auto found = files.find(base);
  // Null is the only answer for a file that was never served; an empty served file still returns a
  // buffer.
  if (found == files.end()) return nullptr;
  const std::vector<uint8_t>& bytes = found->second;
  // The buffer is exactly as long as the file, so a read past its end is a real overrun. An empty
  // file gets a one-byte buffer with a size of 0, which keeps the return value non-null.
  char* buffer = new char[bytes.empty() ? 1 : bytes.size()];
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  // Set only when a file is found, so after a miss it still holds the size of the previous
  // successful load.
  mLastLoadedFileSize = static_cast<int>(bytes.size());
  return buffer;
}

PIX_IBitmap* DescriptionGraphics::OSLoadBitmap(int, const char* name) {
  const ImageSize size = imageSizeOf(baseNameOf(name));
  // For "knob-varnox-normal-21.png" this gives a bitmap 41 wide and 41 × 21 = 861 high.
  return new PIX_MemBitmap(size.width, size.frameHeight * size.frames, 4);
}

// Enciphers the plain text with the same key the reader uses, so it reads as a shipped resource.
// It replaces anything served earlier under that name.
void DescriptionGraphics::serveText(const std::string& baseName, const std::string& plain) {
  files[baseName] =
      encipherResource(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), kResourceKey);
}

// Serves a file that was already enciphered, byte for byte, with no further enciphering.
void DescriptionGraphics::serveFixture(const std::string& baseName, const std::string& fixture) {
  std::ifstream in(std::string(UICONFIG_FIXTURES) + "/" + fixture, std::ios::binary);
  // On failure the assertion returns from this function, so nothing is served under baseName.
  ASSERT_TRUE(in) << "fixture " << fixture << " was not enciphered by the build";
  files[baseName] =
      std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- RecordingManager -------------------------------------------------------------

#define RECORD(...) calls.push_back(joinCall({__VA_ARGS__}))

namespace {

// Joins the method name and its arguments with single spaces; for example {"createBoolControl",
// "s", ""} gives "createBoolControl s ''".
std::string joinCall(std::initializer_list<std::string> parts) {
  std::string line;
  // An empty argument shows as '' so that every argument keeps its place.
  for (const std::string& part : parts) line += (line.empty() ? "" : " ") + (part.empty() ? "''" : part);
  return line;
}

}  // namespace

// Each create* override records one line: the method name, then every argument in parameter order,
// with the layer given by name. No control is built.
void RecordingManager::createControlDisplay(std::string name, int paramIdx, int x, int y, int width,
                                            int height, int instance, ControlLayer* layer, std::string group,
                                            int displaySize) {
  RECORD("createControlDisplay", name, text(paramIdx), text(x), text(y), text(width), text(height),
         text(instance), layerName(layer), group, text(displaySize));
}

void RecordingManager::createBoolControl(std::string name, int paramIdx, int defaultValue, int x, int y,
                                         std::string imageName, int instance, ControlLayer* layer,
                                         std::string group) {
  RECORD("createBoolControl", name, text(paramIdx), text(defaultValue), text(x), text(y), imageName,
         text(instance), layerName(layer), group);
}

void RecordingManager::createSwitchControl(std::string name, int paramIdx, int defaultValue, int x, int y,
                                           std::string imageName, int instance, ControlLayer* layer,
                                           std::string group) {
  RECORD("createSwitchControl", name, text(paramIdx), text(defaultValue), text(x), text(y), imageName,
         text(instance), layerName(layer), group);
}

void RecordingManager::createRadioControl(std::string name, int paramIdx, int x, int y, std::string imageName,
                                          int buttons, int instance, ControlLayer* layer, std::string group) {
  RECORD("createRadioControl", name, text(paramIdx), text(x), text(y), imageName, text(buttons),
         text(instance), layerName(layer), group);
}

void RecordingManager::createDropDownMenu(std::string name, int paramIdx, int x, int y, int width, int height,
                                          int instance, ControlLayer* layer, std::string group) {
  RECORD("createDropDownMenu", name, text(paramIdx), text(x), text(y), text(width), text(height),
         text(instance), layerName(layer), group);
}

void RecordingManager::createMIDIDeviceSelectionControl(std::string name, int paramIdx, int x, int y,
                                                        int width, int height, int input, int instance,
                                                        ControlLayer* layer, std::string group) {
  RECORD("createMIDIDeviceSelectionControl", name, text(paramIdx), text(x), text(y), text(width),
         text(height), text(input), text(instance), layerName(layer), group);
}

void RecordingManager::createNameDisplay(std::string name, int paramIdx, int x, int y, int width, int height,
                                         int nameLength, int instance, ControlLayer* layer,
                                         std::string group) {
  RECORD("createNameDisplay", name, text(paramIdx), text(x), text(y), text(width), text(height),
         text(nameLength), text(instance), layerName(layer), group);
}

void RecordingManager::createDropDownMenu2(std::string name, int paramIdx, int x, int y, int width,
                                           int height, int b1, int b2, int b3, Values texts, int instance,
                                           ControlLayer* layer, std::string group) {
  RECORD("createDropDownMenu2", name, text(paramIdx), text(x), text(y), text(width), text(height), text(b1),
         text(b2), text(b3), text(texts), text(instance), layerName(layer), group);
}

void RecordingManager::createNoValKnobControl(std::string name, int paramIdx, int x, int y, std::string image,
                                              double b1, double b2, double b3, double b4, int instance,
                                              ControlLayer* layer, std::string group) {
  RECORD("createNoValKnobControl", name, text(paramIdx), text(x), text(y), image, text(b1), text(b2),
         text(b3), text(b4), text(instance), layerName(layer), group);
}

void RecordingManager::createNoValDropDown(std::string name, int paramIdx, int x, int y, int width,
                                           int height, int b1, int b2, int b3, int d1, int d2, int visible,
                                           Values texts, int instance, ControlLayer* layer, std::string group,
                                           bool white) {
  RECORD("createNoValDropDown", name, text(paramIdx), text(x), text(y), text(width), text(height), text(b1),
         text(b2), text(b3), text(d1), text(d2), text(visible), text(texts), text(instance), layerName(layer),
         group, text(white));
}

void RecordingManager::createSysExKnobControl(std::string name, int paramIdx, int x, int y, std::string image,
                                              double b1, double b2, double b3, double b4, int msgZeroVal,
                                              int sysexIndex, int changingByte, int instance, LinkInfo link,
                                              ControlLayer* layer, std::string group) {
  RECORD("createSysExKnobControl", name, text(paramIdx), text(x), text(y), image, text(b1), text(b2),
         text(b3), text(b4), text(msgZeroVal), text(sysexIndex), text(changingByte), text(instance),
         text(link), layerName(layer), group);
}

void RecordingManager::createSysExKnobControl2(std::string name, int paramIdx, int x, int y,
                                               std::string image, double b1, double b2, double b3, double b4,
                                               int msgZeroVal, int sysexIndex, int changingByte, int instance,
                                               LinkInfo link, ControlLayer* layer, std::string group) {
  RECORD("createSysExKnobControl2", name, text(paramIdx), text(x), text(y), image, text(b1), text(b2),
         text(b3), text(b4), text(msgZeroVal), text(sysexIndex), text(changingByte), text(instance),
         text(link), layerName(layer), group);
}

void RecordingManager::createSysExSliderControl(std::string name, int paramIdx, int x, int y, int length,
                                                std::string image, double b1, double b2, double b3, double b4,
                                                int msgZeroVal, int sysexIndex, int changingByte,
                                                int instance, LinkInfo link, ControlLayer* layer,
                                                std::string group, EDirection direction, bool flag) {
  // The direction is written as "vertical" for kVertical and as "horizontal" for every other
  // value.
  RECORD("createSysExSliderControl", name, text(paramIdx), text(x), text(y), text(length), image, text(b1),
         text(b2), text(b3), text(b4), text(msgZeroVal), text(sysexIndex), text(changingByte), text(instance),
         text(link), layerName(layer), group, direction == kVertical ? "vertical" : "horizontal", text(flag));
}

void RecordingManager::createSysExBoolControl(std::string name, int paramIdx, int x, int y, std::string image,
                                              double defaultValue, int msgZeroVal, int sysexIndex,
                                              int changingByte, int instance, LinkInfo link,
                                              ControlLayer* layer, std::string group) {
  RECORD("createSysExBoolControl", name, text(paramIdx), text(x), text(y), image, text(defaultValue),
         text(msgZeroVal), text(sysexIndex), text(changingByte), text(instance), text(link), layerName(layer),
         group);
}

// The CC and MsbLsb variants take cc (and msb, lsb, lsbControl, channel) before the name, and the
// line follows that parameter order.
void RecordingManager::createCCSliderControl(int cc, int channel, std::string name, int paramIdx, int x,
                                             int y, int length, std::string image, double b1, double b2,
                                             double b3, LinkInfo link, int instance, ControlLayer* layer,
                                             std::string group, EDirection direction, bool flag) {
  RECORD("createCCSliderControl", text(cc), text(channel), name, text(paramIdx), text(x), text(y),
         text(length), image, text(b1), text(b2), text(b3), text(link), text(instance), layerName(layer),
         group, direction == kVertical ? "vertical" : "horizontal", text(flag));
}

void RecordingManager::createCCKnobControl(int cc, int channel, std::string name, int paramIdx, int x, int y,
                                           std::string image, double b1, double b2, double b3, double b4,
                                           LinkInfo link, int instance, ControlLayer* layer,
                                           std::string group) {
  RECORD("createCCKnobControl", text(cc), text(channel), name, text(paramIdx), text(x), text(y), image,
         text(b1), text(b2), text(b3), text(b4), text(link), text(instance), layerName(layer), group);
}

void RecordingManager::createCCBoolControl(int cc, int channel, std::string name, int paramIdx, int x, int y,
                                           std::string image, double defaultValue, double offValue,
                                           double onValue, LinkInfo link, int instance, ControlLayer* layer,
                                           std::string group) {
  RECORD("createCCBoolControl", text(cc), text(channel), name, text(paramIdx), text(x), text(y), image,
         text(defaultValue), text(offValue), text(onValue), text(link), text(instance), layerName(layer),
         group);
}

void RecordingManager::createMsbLsbKnobControl(int cc, int msb, int lsb, int lsbControl, int channel,
                                               std::string name, int paramIdx, int x, int y,
                                               std::string image, double b1, double b2, double b3, double b4,
                                               LinkInfo link, int instance, ControlLayer* layer,
                                               std::string group) {
  RECORD("createMsbLsbKnobControl", text(cc), text(msb), text(lsb), text(lsbControl), text(channel), name,
         text(paramIdx), text(x), text(y), image, text(b1), text(b2), text(b3), text(b4), text(link),
         text(instance), layerName(layer), group);
}

void RecordingManager::createMsbLsbBoolControl(int cc, int msb, int lsb, int lsbControl, int channel,
                                               std::string name, int paramIdx, int x, int y,
                                               std::string image, double defaultValue, double offValue,
                                               double onValue, LinkInfo link, int instance,
                                               ControlLayer* layer, std::string group) {
  RECORD("createMsbLsbBoolControl", text(cc), text(msb), text(lsb), text(lsbControl), text(channel), name,
         text(paramIdx), text(x), text(y), image, text(defaultValue), text(offValue), text(onValue),
         text(link), text(instance), layerName(layer), group);
}

void RecordingManager::createMsbLsbSelectionCCControl(int cc, int msb, int lsb, int lsbControl, int channel,
                                                      std::string name, int paramIdx, int x, int y, int width,
                                                      int textHeight, int b1, int b2, int b3, int d1, int d2,
                                                      Values texts, int instance, ControlLayer* layer,
                                                      std::string group) {
  RECORD("createMsbLsbSelectionCCControl", text(cc), text(msb), text(lsb), text(lsbControl), text(channel),
         name, text(paramIdx), text(x), text(y), text(width), text(textHeight), text(b1), text(b2), text(b3),
         text(d1), text(d2), text(texts), text(instance), layerName(layer), group);
}

void RecordingManager::createMultiSelectionSysExControl(std::string name, int paramIdx, int x, int y,
                                                        int width, int textHeight, int b1, int b2, int b3,
                                                        int d1, int d2, Values texts, int msgZeroVal,
                                                        int color, int sysexIndex, int changingByte,
                                                        int instance, ControlLayer* layer,
                                                        std::string group) {
  RECORD("createMultiSelectionSysExControl", name, text(paramIdx), text(x), text(y), text(width),
         text(textHeight), text(b1), text(b2), text(b3), text(d1), text(d2), text(texts), text(msgZeroVal),
         text(color), text(sysexIndex), text(changingByte), text(instance), layerName(layer), group);
}

void RecordingManager::createMultiSelectionCCControl(int cc, int channel, std::string name, int paramIdx,
                                                     int x, int y, int width, int textHeight, int b1, int b2,
                                                     int b3, int d1, int d2, Values texts, int instance,
                                                     ControlLayer* layer, std::string group) {
  RECORD("createMultiSelectionCCControl", text(cc), text(channel), name, text(paramIdx), text(x), text(y),
         text(width), text(textHeight), text(b1), text(b2), text(b3), text(d1), text(d2), text(texts),
         text(instance), layerName(layer), group);
}

// Unlike the other factory overrides, this one must return a control. The image is recorded as
// "WxH" and the area as "L,T,R,B".
IControl* RecordingManager::createLibrarianView(int x, int y, int paramIdx, IBitmap image, IRECT area) {
  RECORD("createLibrarianView", text(x), text(y), text(paramIdx), text(image.W) + "x" + text(image.H),
         text(area.L) + "," + text(area.T) + "," + text(area.R) + "," + text(area.B));
  // A real control is returned with the requested area and parameter index, so the caller gets a
  // usable object.
  return new IControl(plug, area, paramIdx);
}

// ---- UIConfigTest -----------------------------------------------------------------

void UIConfigTest::SetUp() {
  // The editor is made first because the graphics object is built from editor.get().
  editor = std::make_unique<UIConfigEditor>();
  // mkstemp replaces the trailing XXXXXX in place and creates the file, so each test gets a log
  // file of its own.
  std::string pattern = (std::filesystem::temp_directory_path() / "vivivi-uiconfig-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  // A failed assertion here ends SetUp before logPath is set, which TearDown relies on.
  ASSERT_GE(fd, 0);
  ::close(fd);
  logPath = pattern;
  // Logging is switched on and pointed at this file, so takeLog can read everything the reader
  // writes.
  inside(editor).loggingEnabled = true;
  inside(editor).logFilePath = logPath;
  gui = std::make_unique<DescriptionGraphics>(editor.get());
  manager = std::make_unique<RecordingManager>();
}

// Objects are released in the reverse order of creation, so the graphics object goes before the
// editor whose pointer it was given.
void UIConfigTest::TearDown() {
  manager.reset();
  gui.reset();
  editor.reset();
  // An empty logPath means SetUp never created the file, so there is nothing to remove.
  if (!logPath.empty()) std::filesystem::remove(logPath);
}

// Runs the reader with UI setting 0 and the editor's own librarian parts and patch librarian.
void UIConfigTest::read(double scale) {
  manager->readUIConfig(gui.get(), &inside(editor).librarianParts, inside(editor).patchLibrarian.get(), 0,
                        scale);
}

void UIConfigTest::readDescription(const std::string& uiconfigXml) {
  gui->serveText("uiconfig.tea", uiconfigXml);
  // A SysEx file that a test has not served becomes an empty sysexlist, so the SysEx file is
  // present rather than missing, while one the test has served is kept.
  if (!gui->files.count("sysex.tea")) gui->serveText("sysex.tea", "<sysexlist/>");
  read();
}

// Returns only the messages written since the previous call, and also keeps them in logLines.
std::vector<std::string> UIConfigTest::takeLog() {
  std::ifstream in(logPath);
  std::vector<std::string> messages;
  std::string line;
  while (std::getline(in, line)) {
    // Cuts each line after its first tab followed by a space, so "<prefix>\t CONFIG READER: x"
    // gives "CONFIG READER: x"; a line without that pair is kept whole.
    const std::string::size_type start = line.find("\t ");
    messages.push_back(start == std::string::npos ? line : line.substr(start + 2));
  }
  in.close();
  // Truncating the file means the next call sees only newer lines; nothing is lost, because they
  // were appended to logLines just below.
  std::ofstream(logPath, std::ios::trunc);
  logLines.insert(logLines.end(), messages.begin(), messages.end());
  return messages;
}

// Looks for text as a substring of any message since SetUp, including lines an earlier takeLog
// already returned.
bool UIConfigTest::logged(const std::string& text) {
  // First drains the file so lines written since the last take are searched too.
  takeLog();
  for (const std::string& line : logLines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}
