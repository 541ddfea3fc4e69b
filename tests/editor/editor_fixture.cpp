/*
 * Gives each editor test a temporary data folder named through the environment and writes
 * settings, log and bank files into it. It lays out the editor's resources in one bundle folder
 * per process, either copied from the built bundle or with description texts enciphered in place
 * of the built ones. It then opens the editor plug, its window and a MIDI output, and reads back
 * parameter values, display text, window pixels and log lines. Open lays out the built resources
 * only when no bundle was registered first, so UseDescriptions must come before it. TearDown
 * closes the window and deletes the plug before it releases the bundle and removes the folder.
 */
#include "tests/editor/editor_fixture.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "FileEncrypt/resource_cipher.h"
#include "FileEncrypt/resource_key.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/ITextControls.h"
#include "platform/corefoundation/CoreFoundation.h"

// A test stops here if the temporary folder could not be made; setenv's last argument 1 replaces
// any value an earlier test left.
void EditorFixture::SetUp() {
  ASSERT_TRUE(m_temp.Made());
  m_root = m_temp.Path();
  m_data = m_root / "data";
  std::filesystem::create_directories(m_data);
  setenv("VIVIVI_DATA_DIR", m_data.c_str(), 1);
  setenv("VIVIVI_VIEW", "headless", 1);
}

void EditorFixture::TearDown() {
  // The plug is deleted while the bundle reference is still held; only then is the reference
  // released and the folder removed.
  Close();
  if (m_bundle) CFRelease(static_cast<CFBundleRef>(const_cast<void*>(m_bundle)));
  m_bundle = nullptr;
  unsetenv("VIVIVI_DATA_DIR");
  m_temp.Remove();
}

// ---- The data folder ------------------------------------------------------------

std::string EditorFixture::ReadFile(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EditorFixture::WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // Missing parent folders are made, so a bank can be written into a patches folder that does not
  // exist yet.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

void EditorFixture::WriteSettings(const std::string& bytes) { WriteFile(SettingsPath(), bytes); }

void EditorFixture::WriteLogFile() { WriteFile(LogPath(), ""); }

void EditorFixture::WriteBank(const std::string& name, int patches, int seed,
                              const std::vector<std::string>& names) {
  std::string bytes;
  for (int slot = 0; slot < patches; ++slot) {
    // Each record is 92 bytes: six header bytes whose last is slot % 99, then 69 data bytes masked
    // below 0x80, a zero byte, a 14-character name, a category byte and F7. For example, seed 1,
    // slot 12 gets the name "P1 12" padded with spaces and category (1 + 12) % 21 = 13.
    std::string record = {'\xF0', '\x3E', '\x0B', '\x00', '\x01', static_cast<char>(slot % 99)};
    for (int i = 6; i < 75; ++i) record += static_cast<char>((seed + slot + i) & 0x7F);
    record += '\0';
    std::string patchName = static_cast<size_t>(slot) < names.size()
                                ? names[static_cast<size_t>(slot)]
                                : "P" + std::to_string(seed) + " " + std::to_string(slot);
    // resize both pads short names and cuts long ones to 14 characters.
    patchName.resize(14, ' ');
    record += patchName;
    record += static_cast<char>((seed + slot) % 21);
    record += '\xF7';
    bytes += record;
  }
  WriteFile(PatchesFolder() / name, bytes);
}

std::vector<std::string> EditorFixture::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(LogPath()));
  std::string line;
  while (std::getline(in, line)) {
    // "<time>\t <text>"
    const size_t tab = line.find("\t ");
    // A line without the tab and space is kept whole.
    lines.push_back(tab == std::string::npos ? line : line.substr(tab + 2));
  }
  return lines;
}

// ---- Resources ------------------------------------------------------------------

std::filesystem::path EditorFixture::BuiltBundle() { return VIVIVI_BUNDLE_DIR; }

namespace {

// The one bundle folder of the editor's identifier in this process: the
// first bundle of an identifier made in a process is the one found by it
// from then on, so every test lays out its resources in this same folder.
const std::filesystem::path& ProcessBundle() {
  static TempFolder folder("vivivi-editor-bundle-");
  static const std::filesystem::path bundle = folder.Path() / "VivivI.bundle";
  return bundle;
}

}  // namespace

void EditorFixture::UseDescriptions(const char* uiconfigXml, const char* sysexXml) {
  LayOutBundle(false, uiconfigXml, sysexXml);
}

void EditorFixture::UseBuiltResources() { LayOutBundle(true, nullptr, nullptr); }

void EditorFixture::LayOutBundle(bool builtDescriptions, const char* uiconfigXml, const char* sysexXml) {
  const std::filesystem::path& bundle = ProcessBundle();
  // Clearing the folder first keeps an earlier test's descriptions from staying behind. With
  // builtDescriptions false only the .png files are copied.
  std::filesystem::remove_all(bundle);
  std::filesystem::create_directories(bundle / "Resources");
  std::filesystem::copy_file(BuiltBundle() / "Info.plist", bundle / "Info.plist");
  for (const auto& entry : std::filesystem::directory_iterator(BuiltBundle() / "Resources"))
    if (builtDescriptions || entry.path().extension() == ".png")
      std::filesystem::copy(entry.path(), bundle / "Resources" / entry.path().filename(),
                            std::filesystem::copy_options::recursive);
  const struct {
    const char* text;
    const char* file;
  } descriptions[] = {{uiconfigXml, "uiconfig.tea"}, {sysexXml, "sysex.tea"}};
  for (const auto& d : descriptions) {
    // A null text writes no file of that name, so the description is absent.
    if (!d.text) continue;
    const std::string text = d.text;
    const std::vector<uint8_t> enciphered =
        encipherResource(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kResourceKey);
    WriteFile(bundle / "Resources" / d.file, std::string(enciphered.begin(), enciphered.end()));
  }
  RegisterBundle(bundle);
}

void EditorFixture::RegisterBundle(const std::filesystem::path& bundle) {
  if (m_bundle) return;  // registered once a test: the folder stays the same
  const std::string folder = bundle.string();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const uint8_t*>(folder.c_str()), static_cast<CFIndex>(folder.size()), true);
  // The bundle reference made here is held in m_bundle until TearDown releases it.
  m_bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  ASSERT_NE(m_bundle, nullptr) << folder;
}

// ---- The editor -----------------------------------------------------------------

VivivI* EditorFixture::Open() {
  // A second Open returns the same plug and lays out nothing.
  if (m_plug) return m_plug;
  if (!m_bundle) UseBuiltResources();
  m_plug = static_cast<VivivI*>(MakePlug());
  return m_plug;
}

void EditorFixture::Close() {
  CloseEditor();
  delete m_plug;
  m_plug = nullptr;
}

double EditorFixture::Value(int paramIndex) const {
  const IParam* param = m_plug ? m_plug->GetParam(paramIndex) : nullptr;
  // NaN compares unequal to every number, so expecting any value with no plug or no such parameter
  // fails.
  return param ? param->Value() : std::numeric_limits<double>::quiet_NaN();
}

std::string EditorFixture::DisplayText(int paramIndex) const {
  // The result is empty when there is no plug or the parameter's first control is not a text
  // control.
  ITextControl* display = m_plug ? dynamic_cast<ITextControl*>(m_plug->firstControlOf(paramIndex)) : nullptr;
  if (!display) return "";
  KIT_String text;
  display->GetTextCopy(&text);
  return text.Get();
}

void EditorFixture::Tick() {
  if (!m_plug || !m_plug->GetGUI()) return;
  IRECT area;
  // The call is made for its effects; the dirty area it fills is discarded.
  m_plug->GetGUI()->IsDirty(&area);
}

// ---- The window -----------------------------------------------------------------

ViewPane* EditorFixture::OpenEditor() {
  // An open window is returned as it is, and no window is opened without a plug and a GUI.
  if (m_pane || !m_plug || !m_plug->GetGUI()) return m_pane;
  m_pane = static_cast<ViewPane*>(m_plug->GetGUI()->OpenWindow(nullptr));
  if (!m_pane) return nullptr;
  m_pane->AddToParent(0);
  m_pane->Synchronize();
  return m_pane;
}

void EditorFixture::CloseEditor() {
  if (m_pane) m_pane->RemoveFromParent();
  m_pane = nullptr;
}

void EditorFixture::Redraw() {
  if (m_pane) m_pane->Synchronize();
}

std::vector<uint32_t> EditorFixture::WindowPixels() {
  std::vector<uint32_t> pixels;
  WindowPixels(&pixels);
  return pixels;
}

void EditorFixture::WindowPixels(std::vector<uint32_t>* pixels) {
  if (m_pane) {
    // The size is cast to size_t before multiplying. A failed read or no window leaves the vector
    // empty, which callers can test.
    pixels->resize(static_cast<size_t>(m_pane->Width()) * m_pane->Height());
    if (m_pane->ReadWindow(pixels->data(), m_pane->Width())) return;
  }
  pixels->clear();
}

// ---- MIDI output ----------------------------------------------------------------

int EditorFixture::OpenMidiOutput(const std::string& portName) {
  if (!m_plug) return 0;
  const std::vector<std::string> names = m_plug->getExternalMIDIOutNames();
  // Index 0 is never matched. The first name containing portName is opened, and a positive result
  // marks the output open under the plug's mutex.
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].find(portName) == std::string::npos) continue;
    int index = static_cast<int>(i);
    const int opened = inside(m_plug).openOutputUngreeted(index, names[i]);
    KIT_MutexLock lock(m_plug->GetMutex());
    inside(m_plug).flags.midiOutputOpen.standIn(opened > 0);
    return opened;
  }
  return 0;
}
