// A project state written by an earlier build, kept as it was written
// (tests/resources/project-state.chunk): it opens with every value, and the
// same state is written again byte for byte as it, directly and after a
// recall. The file holds a value other than the one a fresh editor opens
// with in every stored parameter whose range has more than one value (but
// the bank-edit mark, kept only with the edits), in the bank and patch
// selections, in the snapshot and in the names; the MIDI port selections
// hold OFF, since a recall opens ports by name and the test has none.
//
// The file is made again (only when the state below is meant to change) by
//   VIVIVI_STORED_PROJECT_OUT=tests/resources/project-state.chunk
//   JACK_DEFAULT_SERVER=none editor_recall_tests --gtest_also_run_disabled_tests
//   --gtest_filter='StoredProjectMaker.*'
// (the server named by no server, as ctest runs these tests).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "src/PatchManager.h"
#include "tests/editor/editor_fixture.h"

namespace {

// The stored layout as projects hold it: the version word, the patch-manager
// block, four selection doubles, parameters 0 to 136 as doubles.
constexpr int kVersionSize = 4;
constexpr int kSelectionsSize = 4 * 8;
constexpr int kStoredParams = 137;

const char* const kNames[] = {"STORED PATCH 1", "LEAD CATEGORY ", "THIRD NAME 003"};

std::vector<uint8_t> readStored() {
  std::ifstream in(STORED_PROJECT, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ByteChunk chunkOf(const std::vector<uint8_t>& bytes) {
  ByteChunk chunk;
  chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

std::vector<uint8_t> save(VivivI* plug) {
  ByteChunk chunk;
  EXPECT_TRUE(Store(plug, &chunk));
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

double doubleAt(const std::vector<uint8_t>& bytes, size_t at) {
  double value = 0.0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// A whole value of the parameter's range other than the one it opens with,
// varying from one parameter to the next and with seed; that value when the
// range has one value only.
double otherValue(const IParam& param, double opening, int index, int seed) {
  const double lowest = param.GetMin();
  const double highest = param.GetMax();
  if (!(highest >= lowest + 1.0)) return opening;
  const int steps = static_cast<int>(highest - lowest) + 1;
  double value = lowest + (index * 7 + seed) % steps;
  if (value == opening) value = value + 1.0 > highest ? lowest : value + 1.0;
  return value;
}

// The state the stored file holds: the snapshot taken of one set of values,
// then other values in every stored parameter, the selections and the names.
// The bank-edit mark stays 0: it is kept only with the edits, which name a
// folder of the machine that wrote them.
void setStoredState(VivivI* plug) {
  std::vector<double> opening;
  for (int index = 0; index < kStoredParams; ++index) opening.push_back(plug->GetParam(index)->Value());
  auto setAll = [plug, &opening](int seed) {
    for (int index = 0; index < kStoredParams; ++index) {
      const double other =
          otherValue(*plug->GetParam(index), opening[static_cast<size_t>(index)], index, seed);
      plug->GetParam(index)->Set(index == kBankEditUnsaved ? 0.0 : other);
    }
  };
  setAll(3);
  inside(plug).patchManager->init();
  setAll(5);
  for (int i = 0; i < 3; ++i) inside(plug).patchManager->names[static_cast<size_t>(i)] = kNames[i];
}

class RecallStoredProject : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    stored = readStored();
    ASSERT_FALSE(stored.empty()) << STORED_PROJECT;
    ByteChunk chunk = chunkOf(stored);
    PatchManager block;
    blockEnd = block.loadAllFromChunk(&chunk, kVersionSize);
    ASSERT_GT(blockEnd, 0);
    snapshot.assign(static_cast<const uint8_t*>(block.snapshot.Get()),
                    static_cast<const uint8_t*>(block.snapshot.Get()) + block.snapshot.GetSize());
    ASSERT_EQ(stored.size(), static_cast<size_t>(blockEnd + kSelectionsSize + kStoredParams * 8));
  }
  double storedSelection(int slot) const {
    return doubleAt(stored, static_cast<size_t>(blockEnd + 8 * slot));
  }
  double storedParam(int index) const {
    return doubleAt(stored, static_cast<size_t>(blockEnd + kSelectionsSize + 8 * index));
  }

  std::vector<uint8_t> stored;
  std::vector<uint8_t> snapshot;
  int blockEnd = 0;
};

using StoredProjectMaker = EditorFixture;

TEST_F(StoredProjectMaker, DISABLED_WriteTheStoredProject) {
  const char* out = getenv("VIVIVI_STORED_PROJECT_OUT");
  if (!out) GTEST_SKIP() << "writes only to the file VIVIVI_STORED_PROJECT_OUT names";
  VivivI* plug = Open();
  setStoredState(plug);
  const std::vector<uint8_t> bytes = save(plug);
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(RecallStoredProject, OpensWithEveryValue) {
  // The defaults, to show that the file changes every value it can.
  VivivI* plug = Open();
  std::vector<double> defaults;
  for (int index = 0; index < kStoredParams; ++index) defaults.push_back(plug->GetParam(index)->Value());
  const double bankDefault = plug->GetParam(kBankSelection)->GetNormalized();
  const double patchDefault = plug->GetParam(kPatchSelection)->GetNormalized();
  Close();

  plug = Open();
  ByteChunk chunk = chunkOf(stored);
  ASSERT_EQ(Recall(plug, &chunk), chunk.Size());
  for (int index = 0; index < kStoredParams; ++index) {
    SCOPED_TRACE("parameter " + std::to_string(index));
    const IParam* param = plug->GetParam(index);
    EXPECT_EQ(param->Value(), storedParam(index));
    if (index != kBankEditUnsaved && param->GetMax() >= param->GetMin() + 1.0) {
      EXPECT_NE(storedParam(index), defaults[static_cast<size_t>(index)]) << "the file keeps the default";
    }
  }
  // The selections: bank and patch by their values, the ports by name.
  EXPECT_NE(storedSelection(2), bankDefault);
  EXPECT_NE(storedSelection(3), patchDefault);
  EXPECT_EQ(plug->GetParam(kBankSelection)->GetNormalized(), storedSelection(2));
  EXPECT_EQ(plug->GetParam(kPatchSelection)->GetNormalized(), storedSelection(3));
  EXPECT_EQ(inside(plug).patchManager->firstValue, plug->GetParam(kBankSelection)->Int());
  EXPECT_EQ(inside(plug).patchManager->secondValue, plug->GetParam(kPatchSelection)->Int());
  EXPECT_EQ(plug->GetParam(kDeviceInSelection)->Value(), 0.0);
  EXPECT_EQ(plug->GetParam(kDeviceOutSelection)->Value(), 0.0);
  // The block: its snapshot, whose values are not the parameters', and names.
  EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(inside(plug).patchManager->snapshot.Get()),
                                 static_cast<const uint8_t*>(inside(plug).patchManager->snapshot.Get()) +
                                     inside(plug).patchManager->snapshot.GetSize()),
            snapshot);
  ASSERT_EQ(snapshot.size(), static_cast<size_t>(kVersionSize + kStoredParams * 8));
  EXPECT_NE(doubleAt(snapshot, kVersionSize + 8 * kFilterCutoff), storedParam(kFilterCutoff));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inside(plug).patchManager->names[static_cast<size_t>(i)], kNames[i]);
  EXPECT_STREQ(plug->GetParam(kPatchName)->GetDisplayText(0), kNames[0]);
  EXPECT_STREQ(plug->GetParam(kCategoryName)->GetDisplayText(0), kNames[1]);
  // What the recall derives from the values.
  EXPECT_EQ(inside(plug).flags.deviceId, static_cast<int>(storedParam(kGlobalDeviceID)));
  for (int kind = 0; kind < kNumMidiFilterKinds; ++kind) {
    EXPECT_EQ(inside(plug).flags.hostFilter[kind], storedParam(kMIDIFilterDAWCCPassThrough + kind) != 1.0)
        << kind;
    EXPECT_EQ(inside(plug).flags.deviceFilter[kind], storedParam(kMIDIFilterHWCCPassThrough + kind) != 1.0)
        << kind;
  }
  EXPECT_EQ(inside(plug).flags.trackIncomingMidi, storedParam(kMIDIFilterTrackIncomingMIDI) == 1.0);
  EXPECT_EQ(inside(plug).flags.sendClockInfo, storedParam(kSendMIDIClockInfo) == 1.0);
  EXPECT_EQ(inside(plug).flags.localControl, storedParam(kGlobalLocalControl) != 0.0);
}

TEST_F(RecallStoredProject, TheSameStateIsWrittenByteForByte) {
  VivivI* plug = Open();
  setStoredState(plug);
  EXPECT_EQ(save(plug), stored);
}

TEST_F(RecallStoredProject, IsWrittenBackByteForByteAfterARecall) {
  VivivI* plug = Open();
  ByteChunk chunk = chunkOf(stored);
  ASSERT_EQ(Recall(plug, &chunk), chunk.Size());
  EXPECT_EQ(save(plug), stored);
}

}  // namespace
