// The project state of the real editor: the chunk written and read back byte
// for byte, the names of the patch manager, and chunks cut or damaged at
// every field, which keep the previous state and never crash; the view (the
// page and the librarian's banks, by name) and stored ports that are gone.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "src/PatchManager.h"
#include "src/VivivIChangeSteps.h"
#include "tests/editor/editor_fixture.h"

namespace {

class RecallTest : public EditorFixture {
 protected:
  static std::vector<uint8_t> bytesOf(const ByteChunk& chunk) {
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
  }
  static ByteChunk chunkOf(const std::vector<uint8_t>& bytes) {
    ByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    return chunk;
  }
  // The full chunk of plug.
  static std::vector<uint8_t> save(VivivI* plug) {
    ByteChunk chunk;
    EXPECT_TRUE(Store(plug, &chunk));
    return bytesOf(chunk);
  }
};

// Where the patch-manager block of a full chunk starts (behind the version
// word; the editor has no automated parameters).
constexpr int kBlockStart = 4;

TEST_F(RecallTest, TheShortFormHoldsTheVersionAndParametersUpTo136) {
  VivivI* plug = Open();
  ByteChunk chunk;
  ASSERT_TRUE(Store(plug, &chunk, false));
  ASSERT_EQ(chunk.Size(), 4 + 137 * 8);
  EXPECT_EQ(std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
  double channel = 0.0;
  chunk.GetDouble(&channel, 4 + kGlobalMidiChannel * 8);
  EXPECT_EQ(channel, plug->GetParam(kGlobalMidiChannel)->Value());
  // The start-up snapshot is that same short form.
  EXPECT_EQ(inside(plug).patchManager->snapshot.GetSize(), 1100);
}

TEST_F(RecallTest, AFullChunkReadIntoAFreshEditorGivesTheSameChunkBack) {
  VivivI* plug = Open();
  plug->GetParam(kFilterCutoff)->Set(100);
  IParam* deviceParam = plug->GetParam(kGlobalDeviceID);
  deviceParam->Set(deviceParam->GetMax());
  const int storedId = deviceParam->Int();
  EXPECT_EQ(storedId, 15) << "the device ID's range is the Varno's";
  plug->GetParam(kMIDIFilterDAWCCPassThrough)->Set(0);
  inside(plug).patchManager->names[0] = "A NAME OF TWENTY CHR";  // written whole, read back as 14
  inside(plug).patchManager->names[1] = "ARP";                   // read back padded to 14
  const std::vector<uint8_t> saved = save(plug);
  Close();

  VivivI* fresh = Open();
  inside(fresh).flags.knownGlobalSettings = VarnoSysEx::kAllGlobalSettings;
  ByteChunk chunk = chunkOf(saved);
  EXPECT_EQ(Recall(fresh, &chunk), chunk.Size());
  // The recalled global settings are the project's: no send writes them to
  // the Varno until its own arrive.
  EXPECT_EQ(inside(fresh).flags.knownGlobalSettings, 0u);
  EXPECT_EQ(fresh->GetParam(kFilterCutoff)->Value(), 100);
  EXPECT_EQ(inside(fresh).flags.deviceId, storedId);
  EXPECT_TRUE(inside(fresh).flags.hostFilter[kFilterControlChange]);
  EXPECT_EQ(inside(fresh).patchManager->names[0], "A NAME OF TWEN");
  EXPECT_EQ(inside(fresh).patchManager->names[1], std::string("ARP") + std::string(11, '\0'));
  EXPECT_STREQ(fresh->GetParam(kPatchName)->GetDisplayText(0), "A NAME OF TWEN");
  // No port of the stored names exists: both stay closed and nothing is sent.
  EXPECT_FALSE(inside(fresh).flags.midiOutputOpen);
  EXPECT_FALSE(inside(fresh).flags.transferHold);
  EXPECT_FALSE(inside(fresh).flags.suppressGlobalsDump);

  // Written again it is the same chunk, but for the names now cut or padded.
  std::vector<uint8_t> again = save(fresh);
  ByteChunk first = chunkOf(saved), second = chunkOf(again);
  const int firstEnd = inside(fresh).patchManager->loadAllFromChunk(&first, kBlockStart);
  const int secondEnd = inside(fresh).patchManager->loadAllFromChunk(&second, kBlockStart);
  ASSERT_GT(firstEnd, 0);
  ASSERT_GT(secondEnd, 0);
  ASSERT_EQ(saved.size() - firstEnd, again.size() - secondEnd);
  for (size_t i = 0; i < saved.size() - firstEnd; ++i)
    ASSERT_EQ(saved[firstEnd + i], again[secondEnd + i]) << "byte " << i << " behind the block";
}

// A chunk damaged inside the patch-manager block leaves the snapshot and the
// names as they were and reports the chunk as ended.
TEST_F(RecallTest, ADamagedBlockKeepsThePreviousState) {
  VivivI* plug = Open();
  const std::vector<uint8_t> saved = save(plug);
  inside(plug).patchManager->names[0] = "KEPT";
  const std::vector<uint8_t> snapshotBefore(
      static_cast<const uint8_t*>(inside(plug).patchManager->snapshot.Get()),
      static_cast<const uint8_t*>(inside(plug).patchManager->snapshot.Get()) +
          inside(plug).patchManager->snapshot.GetSize());

  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> oversized = saved;
  oversized[kBlockStart + 8] = 0x7F;  // snapshot length far beyond the chunk
  std::vector<uint8_t> negativeName = saved;
  const int nameAt = kBlockStart + 12 + 1100;  // the first name's length
  std::memcpy(&negativeName[nameAt], "\xFF\xFF\xFF\xFF", 4);
  const std::vector<Damage> damages = {
      {"cut inside the version word", std::vector<uint8_t>(saved.begin(), saved.begin() + 3)},
      {"cut inside the block header", std::vector<uint8_t>(saved.begin(), saved.begin() + kBlockStart + 6)},
      {"cut inside the snapshot", std::vector<uint8_t>(saved.begin(), saved.begin() + kBlockStart + 500)},
      {"oversized snapshot length", oversized},
      {"negative name length", negativeName},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ByteChunk chunk = chunkOf(damage.bytes);
    EXPECT_EQ(Recall(plug, &chunk), -1);
    EXPECT_EQ(inside(plug).patchManager->names[0], "KEPT");
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(inside(plug).patchManager->snapshot.Get()),
                                   static_cast<const uint8_t*>(inside(plug).patchManager->snapshot.Get()) +
                                       inside(plug).patchManager->snapshot.GetSize()),
              snapshotBefore);
  }
  // The editor keeps working: a good chunk is read after the damaged ones.
  ByteChunk good = chunkOf(saved);
  EXPECT_EQ(Recall(plug, &good), good.Size());
}

TEST_F(RecallTest, AChunkCutInsideTheParametersKeepsThoseReadBeforeTheCut) {
  VivivI* plug = Open();
  plug->GetParam(kOscillator1Semitone)->Set(60);
  plug->GetParam(kVolume)->Set(90);
  std::vector<uint8_t> saved = save(plug);
  Close();
  VivivI* fresh = Open();
  // Cut in the middle of the volume's double: semitone before it is read.
  const int parametersStart = static_cast<int>(saved.size()) - 137 * 8;
  saved.resize(static_cast<size_t>(parametersStart + kVolume * 8 + 3));
  ByteChunk chunk = chunkOf(saved);
  EXPECT_EQ(Recall(fresh, &chunk), -1);
  EXPECT_EQ(fresh->GetParam(kOscillator1Semitone)->Value(), 60);
  EXPECT_NE(fresh->GetParam(kVolume)->Value(), 90);
}

// The index of the bank named file in banks; -1 when none.
int bankIndex(const std::vector<PatchFile*>& banks, const std::string& file) {
  for (size_t i = 0; i < banks.size(); ++i)
    if (banks[i] && banks[i]->fileName == file) return static_cast<int>(i);
  return -1;
}

std::string shownBankName(VivivI* plug, bool upper) {
  const PatchFile* bank = ParamChangeSteps::shownBank(*plug, upper);
  return bank ? bank->fileName : "(none)";
}

bool holds(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The view comes back by the banks' names, also when the library holds
// more banks before them by then; the source list in file banks or in
// categories. A fresh editor's view is not written at all, so that its
// state is the one written before the view was kept.
TEST_F(RecallTest, ThePageAndTheLibrariansBanksComeBackByName) {
  struct Case {
    const char* what;
    bool categories;
  };
  for (const Case& c : {Case{"source in the file banks", false}, Case{"source in the categories", true}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PatchesFolder());
    WriteBank("Mine.vrn", 99, 3);
    WriteBank("Theirs.vrn", 99, 4);
    VivivI* plug = Open();
    EXPECT_FALSE(holds(save(plug), "VivivI view 1")) << "a fresh editor's view was written";
    PatchLibrarian& library = *inside(plug).patchLibrarian;
    ParamChangeSteps::selectBank(*plug, true, bankIndex(library.fileBanks, "Mine.vrn"));
    if (c.categories) {
      plug->setParameterNoHandler(kCategorySelection, 1);
      plug->OnParamChange(kCategorySelection);
    }
    const std::vector<PatchFile*>& sources = ParamChangeSteps::columnBanks(*plug, false);
    ASSERT_GT(sources.size(), 1u);
    const int source = c.categories ? static_cast<int>(sources.size()) - 1 : bankIndex(sources, "Theirs.vrn");
    ParamChangeSteps::selectBank(*plug, false, source);
    const std::string sourceName = sources[static_cast<size_t>(source)]->fileName;
    plug->setParameterNoHandler(kMainTab, 1);
    plug->OnParamChange(kMainTab);
    const std::vector<uint8_t> saved = save(plug);
    Close();

    // Banks that sort first come into the library meanwhile.
    WriteBank("A First.vrn", 99, 5);
    WriteBank("B Second.vrn", 99, 6);
    VivivI* fresh = Open();
    ByteChunk chunk = chunkOf(saved);
    EXPECT_EQ(Recall(fresh, &chunk), chunk.Size());
    EXPECT_EQ(Value(kMainTab), 1);
    EXPECT_EQ(shownBankName(fresh, true), "Mine.vrn");
    EXPECT_EQ(inside(fresh).flags.lowerShowsCategories.load(), c.categories);
    EXPECT_EQ(Value(kCategorySelection), c.categories ? 1 : 0);
    EXPECT_EQ(shownBankName(fresh, false), sourceName);
    // Written again, the view is the same (the bank numbers among the
    // parameters are the new library's).
    const auto viewOf = [](const std::vector<uint8_t>& bytes) {
      const std::string tag = "VivivI view 1";
      return std::vector<uint8_t>(std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()),
                                  bytes.end());
    };
    EXPECT_FALSE(viewOf(saved).empty());
    EXPECT_EQ(viewOf(save(fresh)), viewOf(saved));
    Close();
  }
}

// Stored ports that no port carries now stay chosen by their names: the
// status lines name them as missing, the port choices show them, nothing
// is taken as open, and the project saved again keeps them (so they open
// once they appear, in this run or the next). A project of ports set to
// OFF says nothing of them.
TEST_F(RecallTest, StoredPortsThatAreGoneStayChosenByNameAndTheLinesNameThem) {
  VivivI* plug = Open();
  const std::vector<uint8_t> off = save(plug);
  // The same chunk with port names in the block's slots 3 and 4.
  ByteChunk read = chunkOf(off);
  PatchManager block;
  const int blockEnd = block.loadAllFromChunk(&read, kBlockStart);
  ASSERT_GT(blockEnd, 0);
  block.names[3] = "gone:Varno Out";
  block.names[4] = "gone:Varno In";
  ByteChunk named;
  named.PutBytes(off.data(), kBlockStart);
  block.saveAllToChunk(&named);
  named.PutBytes(off.data() + blockEnd, static_cast<int>(off.size()) - blockEnd);

  plug->setDisplayText(kControlDisplayName, "before");
  ByteChunk quiet = chunkOf(off);
  EXPECT_EQ(Recall(plug, &quiet), quiet.Size());
  Tick();
  EXPECT_NE(DisplayText(kControlDisplayName), "MIDI ports not found");

  EXPECT_EQ(Recall(plug, &named), named.Size());
  // The ports' own thread tells of both; the bound only tells a hang.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       DisplayText(kControlDisplayName) != "MIDI ports not found" &&
       std::chrono::steady_clock::now() < until;)
    Tick();
  EXPECT_EQ(DisplayText(kControlDisplayName), "MIDI ports not found");
  EXPECT_EQ(DisplayText(kControlDisplayValue), "In: gone:Varno Out | Out: gone:Varno In");
  EXPECT_EQ(plug->ExternalMIDIInStatus().state, EMidiPortState::kMissing);
  EXPECT_EQ(plug->ExternalMIDIOutStatus().state, EMidiPortState::kMissing);
  for (const auto& shown : {std::make_pair(kDeviceInSelection, "gone:Varno Out"),
                            std::make_pair(kDeviceOutSelection, "gone:Varno In")}) {
    const IParam* param = plug->GetParam(shown.first);
    EXPECT_STREQ(param->GetDisplayText(param->Int()), shown.second);
  }
  EXPECT_FALSE(inside(plug).flags.midiOutputOpen);

  // Saved again: the names, not OFF.
  const std::vector<uint8_t> again = save(plug);
  ByteChunk reread = chunkOf(again);
  PatchManager kept;
  ASSERT_GT(kept.loadAllFromChunk(&reread, kBlockStart), 0);
  EXPECT_EQ(std::string(kept.names[3].c_str()), "gone:Varno Out");
  EXPECT_EQ(std::string(kept.names[4].c_str()), "gone:Varno In");
}

}  // namespace
