// Writes one file as one of the editor's writers does, for the tests that
// kill a writer between its write and its rename (killed_writes_test.cpp):
//   killed_writer library|presets|settings <path> <text>
// library: the bank writer, the text as the file's bytes; presets: a program
// file whose program is named text; settings: a settings file whose one
// value is text. Ends with 0 when the writer said it wrote the file.
#include <cstdio>
#include <cstring>
#include <string>

#include "KIT/winl/winl-ini.h"
#include "src/PatchLibrarian.h"
#include "tests/imodule/TestPlug.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: killed_writer library|presets|settings <path> <text>\n");
    return 2;
  }
  const std::string kind = argv[1], path = argv[2], text = argv[3];
  bool written = false;
  if (kind == "library") {
    written = PatchLibrarian::writeFileSafely(path, reinterpret_cast<const uint8_t*>(text.data()),
                                              static_cast<int>(text.size()));
  } else if (kind == "presets") {
    TestPlug plug;
    auto* gui = new TestGraphics(&plug);
    plug.AttachGraphics(gui);
    gui->answer = path;
    plug.ModifyCurrentPreset(text.c_str());
    written = plug.SaveProgramAsFXP("default");
  } else if (kind == "settings") {
    written = WritePrivateProfileString("kept", "text", text.c_str(), path.c_str()) != 0;
  } else {
    fprintf(stderr, "killed_writer: no writer \"%s\"\n", kind.c_str());
    return 2;
  }
  return written ? 0 : 1;
}
