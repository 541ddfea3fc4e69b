/*
 * Gives the library tests a real editor whose GUI is a scripted save panel, together with byte
 * builders and file helpers. LibraryEditor installs its ScriptedGraphics as the editor's graphics
 * for as long as it lives and puts the earlier one back when destroyed, so file prompts from the
 * library reach the panel. The panel records what it was offered and answers with the test's path.
 * The builders stack: plainDump wraps 69 data bytes with soundMessage, libraryRecord reshapes a
 * plain dump into a record, and recordPatch turns one record into a LibrarianPatch.
 */
#include "tests/library/library_editor.h"

#include <fstream>

#include "src/PatchManager.h"

void ScriptedGraphics::PromptForFile(KIT_String* fileName, EFileAction action, KIT_String* dir,
                                     const char* extensions) {
  ++actions;
  // A null string, or a string holding no text, is recorded as empty.
  offeredName = fileName && fileName->Get() ? fileName->Get() : "";
  offeredFolder = dir && dir->Get() ? dir->Get() : "";
  offeredExtensions = extensions ? extensions : "";
  (void)action;
  // The answer is handed back by overwriting fileName; with a null fileName nothing is returned.
  if (fileName) fileName->Set(answer.c_str());
}

// ==== LibraryEditor ==========================================================

LibraryEditor::LibraryEditor()
    : mPanel(std::make_unique<ScriptedGraphics>(this)), mWindow(inside(this).graphics) {
  // The initializer list has already saved the earlier graphics in mWindow, so the destructor can
  // undo this swap.
  inside(this).graphics = mPanel.get();
}

// The pointer is restored before the members, mPanel among them, are destroyed, so the editor is
// not left pointing at the freed panel.
LibraryEditor::~LibraryEditor() { inside(this).graphics = mWindow; }

// ==== Builders ===============================================================

Bytes soundMessage(const Bytes& body, unsigned char model, unsigned char device, unsigned char command,
                   unsigned char program) {
  Bytes m = {0xF0, 0x3E, model, device, command, program};
  m.insert(m.end(), body.begin(), body.end());
  m.push_back(0xF7);
  return m;
}

Bytes plainDump(int seed, unsigned char device) {
  Bytes body;
  // Byte 6 of the result is seed & 0x7F, which the tests read back as messages[0][6].
  for (int i = 0; i < 69; ++i) body.push_back(static_cast<unsigned char>((seed + i) & 0x7F));
  return soundMessage(body, 0x0B, device);
}

Bytes libraryRecord(int seed, const std::string& name, int category, int program) {
  // The dump is 76 bytes: 6 of header, 69 of data and F7. After F7 is dropped and 0x00, 14 name
  // bytes, the category and F7 are added, the record is 92 bytes.
  Bytes r = plainDump(seed);
  r.pop_back();  // F7
  r[2] = 0x0B;
  r[3] = 0x00;
  r[4] = 0x01;
  r[5] = static_cast<unsigned char>(program);
  r.push_back(0x00);
  std::string padded = name;
  padded.resize(14, ' ');
  r.insert(r.end(), padded.begin(), padded.end());
  r.push_back(static_cast<unsigned char>(category));
  r.push_back(0xF7);
  return r;
}

Bytes secondGenerationMessage(size_t size) {
  Bytes m(size);
  for (size_t i = 0; i < size; ++i) m[i] = static_cast<unsigned char>(i & 0x7F);
  const Bytes header = {0xF0, 0x3E, 0x16, 0x07, 0x00, 0x10};
  // The header covers bytes 0 to 5, so the i & 0x7F pattern remains from byte 6 up to byte size -
  // 2.
  std::copy(header.begin(), header.end(), m.begin());
  m[size - 1] = 0xF7;
  return m;
}

Bytes join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

LibrarianPatch recordPatch(int seed, const std::string& name, int category) {
  LibrarianPatch patch;
  patch.messages.push_back(libraryRecord(seed, name, category));
  std::string upper = name;
  // The name is stored as the reader would give it: "Bass" becomes "BASS" followed by ten blanks.
  upper.resize(14, ' ');
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  patch.name = upper;
  patch.parseCategory();
  return patch;
}

std::unique_ptr<ByteChunk> chunkOf(const Bytes& bytes) {
  auto chunk = std::make_unique<ByteChunk>();
  chunk->PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

Bytes bytesOf(const ByteChunk& chunk) { return Bytes(chunk.GetData(), chunk.GetData() + chunk.Size()); }

Bytes readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void LibraryFolderTest::SetUp() {
  TempFolderTest::SetUp();
  std::filesystem::create_directories(patches());
  editor = std::make_unique<LibraryEditor>();
  // SetUp keeps a trailing slash on the data folder and sends the log to log.txt in the same
  // folder, where logText reads it.
  inside(editor).dataFolder = m_dir.string() + "/";
  inside(editor).loggingEnabled = true;
  inside(editor).logFilePath = (m_dir / "log.txt").string();
}

std::vector<std::string> LibraryFolderTest::bankNames() {
  std::vector<std::string> names;
  for (const PatchFile* bank : library().fileBanks) names.push_back(bank->fileName);
  return names;
}
