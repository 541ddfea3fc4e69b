// A stand-in for the editor that the core's tests drive without the plug-in:
// the editor services answered by recorders, the shared flags, the editor's
// parameters (each an integer 0 to 127 until a test gives it a range) with
// their lock, a patch snapshot, an empty library and the protocol's manager,
// and no window, no MIDI port and no plug-in framework.
//
//   FakeEditor editor;
//   editor.midiManager->ProcessMidiMsgFromDevice(&msg);
//   EXPECT_EQ(editor.calls().routed.size(), 1u);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParamStore.h"
#include "src/EditorCoreServices.h"
#include "src/EditorFlags.h"

class MIDIMessageManager;
class PatchLibrarian;
class PatchManager;

// A control as the core's lookups find it: the parameter it shows and the
// value the synthesizer last gave it (normalised).
struct FakeControl {
  int param;
  double value = 0.0;
  double GetValue() const { return value; }
};

// What the core asked of the editor, in order of each kind.
struct ServiceCalls {
  std::vector<std::string> statusTexts;                  // setStatusText
  std::vector<std::pair<int, std::string>> lineTexts;    // setDisplayText
  std::vector<bool> indicatorStates;                     // DisplayProcessingIndicator
  std::vector<std::string> categoryNames;                // displayCategoryName
  std::vector<std::vector<unsigned char>> checkedSends;  // checksumCheckAndSend, as handed over
  std::vector<IMidiMsg> routed;                          // MIDIOutRoutingSwitch
  std::vector<std::pair<int, int>> programChanges;       // SendProgramChangeCommand: program, argument
  std::vector<std::pair<int, int>> librarianSends;       // sendPatchToDeviceFromLibrarian: slot, column
  std::vector<int> selectedRows;                         // selectLibrarianViewRow
  std::vector<int> viewUpdates;                          // updatePatchLibrarianView
  std::vector<int> pauses;                               // afterPause, in milliseconds
  std::vector<bool> unsavedMarks;                        // SetLibrarianStatusUnsaved
  std::vector<int> paramChanges, paramChanges2;          // OnParamChange, OnParamChange2
};

class FakeEditor : public EditorCoreServices {
 public:
  FakeEditor();
  ~FakeEditor() override;

  EditorFlags flags;
  IParamStore params;
  std::unique_ptr<PatchLibrarian> patchLibrarian;
  std::unique_ptr<MIDIMessageManager> midiManager;
  IParam* GetParam(int index) const { return params.GetParam(index); }

  // Files a control of the parameter where the core's lookups find it
  // (owned here).
  FakeControl* fileCCControl(int parameter, int channelKey, int controller, int table);
  FakeControl* fileSysexControl(int parameter, int byte1, int byte2, int byte3, int byte4);
  ServiceCalls calls() const;
  int librarianColumn = 0;  // what getLibrarianViewColumn answers
  bool inputOpen = true;    // what midiInputOpen answers

  // ---- The services, recorded ----
  void setStatusText(const std::string& text) override;
  void setProgressText(const std::string& text) override { setStatusText(text); }
  void setClockStatusText(const std::string& text) override;
  void setDisplayText(int paramIndex, const std::string& text) override;
  void DisplayProcessingIndicator(bool show) override;
  void displayCategoryName(std::string name) override;
  void setParameterNoHandler(int index, double value) override;
  int getTempoValue() override { return flags.hostTempo; }
  std::string getTempoValueText(int) override { return ""; }
  int getTimerValue() override { return 100; }
  void afterPause(int milliseconds, std::function<void()> step) override;
  bool awaitPausedSteps(int) override { return true; }  // the steps ran at once
  bool SerializeState2(ByteChunk*, bool) override { return true; }
  void checksumCheckAndSend(unsigned char* bytes, int count) override;
  void sendMissingCCValues() override {}
  void SendProgramChangeCommand(int program, int argument) override;
  void MIDIOutRoutingSwitch(IMidiMsg* msg) override;
  void sendPatchToDeviceFromLibrarian(int slot, int column) override;
  void SetLibrarianRequestActive(bool) override {}
  void SetLibrarianStatusUnsaved(bool unsaved) override;
  void setLibrarianViewDirty() override {}
  void updatePatchLibrarianView(int which) override;
  void setLibrarianViewRow(int, int) override {}
  void selectLibrarianViewRow(int row) override;
  int getLibrarianViewColumn() override { return librarianColumn; }
  const PatchList* librarianBankOfColumn(int column) override;
  IControl* getSysexControl(int byte1, int byte2, int byte3, int byte4, int valueIndex) override;
  IControl* getCCControls(int channelKey, int controller, int table) override;
  void OnParamChange(int index) override;
  void OnParamChange2(int index) override;
  bool guiAttached() override { return false; }
  bool SendMidiSysex(unsigned char*, int) override { return false; }
  bool SendMidiSysex2(std::vector<unsigned char>) override { return false; }
  bool SendMidiMsg(IMidiMsg*) override { return false; }
  void ProcessSysEx(ISysEx*, bool) override {}
  void feedOwnSysEx(ISysEx*) override {}
  bool midiInputOpen() override { return inputOpen; }
  void storeSoundInLibrarian(const StoredSound&) override {}
  bool promptForSaveFile(std::string&, const std::string&, const char*) override { return false; }
  std::string dataFolderPath() override { return ""; }
  bool logIsOn() override { return false; }
  std::string logPath() override { return ""; }
  int controlParamIdx(IControl* control) override;
  void setControlFromHardware(IControl* control, double normalized) override;

 private:
  std::unique_ptr<PatchManager> mPatchManager;
  // The core holds a control only as a handle it gives back: each handle is
  // a FakeControl of this list.
  static IControl* Handle(FakeControl* control) { return reinterpret_cast<IControl*>(control); }
  static FakeControl* Control(IControl* handle) { return reinterpret_cast<FakeControl*>(handle); }
  std::vector<std::unique_ptr<FakeControl>> mControls;
  std::map<std::tuple<int, int, int>, FakeControl*> mCCControls;
  std::map<std::tuple<int, int, int, int>, FakeControl*> mSysexControls;
  // Appends one call's record under the lock: the core calls from any thread.
  template <class T, class... Args>
  void Record(std::vector<T>& list, Args&&... args) {
    std::lock_guard<std::mutex> lock(mMutex);
    list.emplace_back(std::forward<Args>(args)...);
  }

  mutable std::mutex mMutex;
  ServiceCalls mCalls;
};
