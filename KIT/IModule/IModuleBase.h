// The plug-in object seen apart from the host interface: identity, the flat
// parameter list, presets, channel layout and the buffers of the current
// audio block, the external MIDI ports, what is known of the host, the
// attached GUI and the plug-in's recursive lock.
//
// Construction has two phases: the constructor sets identity numbers and
// flags and creates nothing; initialize (called once by the derived class's
// constructor) creates the parameters and presets and parses the channel
// layout. The host binding derives from this class and fills the operations
// left open (pure virtual) here; the plug-in class derives from the binding.
//
// Contents, in reading order:
//   CONSTRUCTION AND IDENTITY          IModuleBase.cpp
//   HOOKS (virtual, in slot order)     IModuleBase.cpp
//   CHANNELS AND BUFFERS               IModuleBase.cpp
//   PARAMETER CHANGES AND CHUNKS       IModuleBaseParams.cpp
//   PRESETS, PROGRAM AND BANK FILES    IModuleBasePresets.cpp
//   EXTERNAL MIDI PORTS                IModuleBaseMidi.cpp, IModuleBaseMidiPorts.cpp
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KIT/IModule/Hosts.h"
#include "KIT/IModule/IMidiClientCloser.h"
#include "KIT/IModule/IMidiInQueue.h"
#include "KIT/IModule/IMidiInSplit.h"
#include "KIT/IModule/IMidiOutPacer.h"
#include "KIT/IModule/IMidiSpareClients.h"
#include "KIT/IModule/IModuleStructs.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IParamStore.h"
#include "KIT/IModule/MidiServer.h"
#include "KIT/heapbuf.h"
#include "KIT/kitstring.h"
#include "KIT/lockrank.h"
#include "KIT/mutex.h"
#include "KIT/ptrlist.h"

class IGraphics;
class MidiPortWatch;
class MIDIInClient;
class MIDIOutClient;

// What the external MIDI ports tell the plug-in of their own accord
// (OnExternalMIDIPortEvent).
enum EMidiPortEvent {
  kMidiServerGone = 0,  // the MIDI server went away: the ports open are lost until it runs again
  kMidiInPortState,     // the input's state changed (detail: the name chosen; ExternalMIDIInStatus)
  kMidiOutPortState,    // the same for the output
  kMidiInDropped,       // incoming messages were dropped (detail: how many)
  kMidiOutDropped,      // outgoing messages could not be sent (detail: how many)
  kMidiInTooBig,        // an incoming SysEx larger than the input takes was dropped (detail: its bytes)
  kMidiPortsListed,     // the ports present changed: the name lists read anew differ
  kMidiServerState,     // what the server did when asked for a client changed (MidiServerState)
};

// Where a port chosen by name stands.
enum class EMidiPortState {
  kClosed,   // none chosen ("OFF")
  kOpening,  // chosen a moment ago: the port thread opens it
  kOpen,     // open, connected to the port of the name
  kMissing,  // no port of the name is there: it is opened once one appears
  kLost,     // it was open and went away: it is opened again once it is back
  kFailed,   // there, but it would not open (a full or slow server): tried again
};
struct MidiPortStatus {
  std::string name;  // the name chosen, "" for none
  EMidiPortState state = EMidiPortState::kClosed;
  uint64_t openings = 0;  // how often a port was opened for a choice so far
  // kFailed: what the server did (kFull: it refused the client; kRunning: it
  // took it, and the port would not open).
  EMidiServer server = EMidiServer::kUnknown;
};

// The host interface a plug-in object is built for.
enum EAPI { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAU = 2, kAPIRTAS = 3, kAPIAAX = 4, kAPISA = 5 };

// One preset: a named snapshot of the plug-in's state.
struct IPreset {
  static constexpr int kNameSize = 256;  // at most 255 characters

  bool mInitialized = false;
  char mName[kNameSize] = "empty";
  ByteChunk mChunk;  // what SerializeState wrote, or parameter values

  void SetName(const char* name);  // cut to 255 characters; null reads as ""
};

class IModuleBase : public IParamStore {
 public:
  // One legal channel layout of the "%d-%d" layout list.
  struct ChannelIO {
    int mIn = 0;
    int mOut = 0;
  };
  struct InChannel {
    bool mConnected = false;
    double** mSrc = nullptr;  // this channel's slot in the input data
    KIT_TypedBuf<double> mScratchBuf{4096};
    KIT_String mLabel;
  };
  struct OutChannel {
    bool mConnected = false;
    double** mDest = nullptr;  // this channel's slot in the output data
    float* mFDest = nullptr;   // single-precision destination of this block
    KIT_TypedBuf<double> mScratchBuf{4096};
    KIT_String mLabel;
  };

  // ==== CONSTRUCTION AND IDENTITY ===========================================

  // Stores identity numbers, version, API, latency and the two flags; sets
  // host -1, sample rate 44100, block size 0. Creates no parameter, preset or
  // channel: the count, the channel layout list, the preset count, the
  // names and the MIDI flag wait for initialize.
  IModuleBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
              const char* productName, const char* mfrName, int32_t vendorVersion, int32_t uniqueID,
              int32_t mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
              EAPI plugAPI);
  IModuleBase(const IModuleBase&) = delete;
  IModuleBase& operator=(const IModuleBase&) = delete;
  // Stops the MIDI input first (so no callback reaches a half-destroyed
  // object), then deletes the GUI, parameters, presets, channels, labels and
  // the MIDI output.
  virtual ~IModuleBase();

  // The second phase, called once: non-automated count = count - first;
  // creates count parameters (kind none) and nPresets presets named "empty";
  // copies the names (127 characters each); parses the channel layout list
  // ("%d-%d" pairs separated by single blanks; a pair that does not parse is
  // 0-0; null gives no layout) and creates the channels, none connected.
  // Identity numbers, latency and flags given here are not used.
  void initialize(int first, int count, const char* channelIOStr, int nPresets, const char* effectName,
                  const char* productName, const char* mfrName, int32_t vendorVersion, int32_t uniqueID,
                  int32_t mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst);
  // How many parameters at the end of the list are non-automated (0..count).
  void addNonAutomateParamCount(int n);

  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  int32_t GetUniqueID() const { return mUniqueID; }
  int32_t GetMfrID() const { return mMfrID; }
  // The version word, or with decimal its decimal form (10105 for 1.1.5).
  int32_t GetEffectVersion(bool decimal) const;
  // The text form ("v1.1.5"); buffer holds kVersionStrSize bytes.
  char* GetEffectVersionStr(char* buffer) const;
  const char* GetAPIString() const;  // "VST2", "VST3", "AU", "RTAS", "AAX", "Standalone" or ""
  const char* GetArchString() const { return "x86"; }
  bool DoesStateChunks() const { return mDoesChunks; }
  bool IsInst() const { return mIsInst; }
  bool IsBypassed() const { return mIsBypassed; }
  void SetBypassed(bool bypassed) { mIsBypassed = bypassed; }

  int NNonAutomatedParams() const { return mNonAutomated; }
  int NAutomatedParams() const { return NParams() - mNonAutomated; }
  int NParamGroups() const { return mParamGroups.GetSize(); }
  const char* GetParamGroupName(int index) const { return mParamGroups.Get(index); }
  int AddParamGroup(const char* name);  // returns the new count

  IGraphics* GetGUI() const { return mGraphics; }

  // Host.
  void SetHost(const char* host, int32_t version);  // host code from the name
  int32_t GetHostVersion(bool decimal);
  char* GetHostVersionStr(char* buffer);  // kVersionStrSize bytes

  // Time.
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  // sample rate * 60 / GetTempo(), or 0 when the tempo is not above 0.
  double GetSamplesPerBeat();

  // ==== HOOKS (virtual, in slot order) ======================================
  // "Open" hooks are the host binding's and are pure here.
  // OnParamChange ends the user path, OnParamChange2 the hardware path (SetParameterFromGUI2).
  virtual void Reset();                    // takes and releases the lock
  virtual void OnParamChange(int index);   // takes and releases the lock
  virtual void OnParamChange2(int index);  // takes and releases the lock
  // Copies input i to output i for i below both counts and zeroes the other
  // outputs; null channel pointers are skipped.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  // The same in single precision, without calling ProcessDoubleReplacing.
  virtual void ProcessSingleReplacing(float** inputs, float** outputs, int nFrames);
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  // The text entry opened over a control of parameter index was closed
  // without its text taken (Escape, the wheel, the editor closing). GUI
  // thread; the base ignores it.
  virtual void OnTextEntryDropped(int /*index*/) {}
  // A key typed into that text entry was refused: it holds as many
  // characters as it takes. GUI thread; the base ignores it.
  virtual void OnTextEntryFull(int /*index*/) {}
  virtual void OnIdle() {}
  virtual void OnActivate(bool active);  // takes and releases the lock
  // fromDevice is true for messages from the external MIDI input, false for
  // the host's. The input's own thread (never the MIDI library's) calls
  // these without a lock, one message at a time in the order they arrived.
  virtual void ProcessMidiMsg(IMidiMsg* /*msg*/, bool /*fromDevice*/) {}
  virtual void ProcessSysEx(ISysEx* /*msg*/, bool /*fromDevice*/) {}
  // A port went away, or messages were dropped (EMidiPortEvent). Called on
  // a thread of the ports' own, without a lock; the ports themselves are
  // left as they are (the plug-in closes them by selecting "OFF").
  virtual void OnExternalMIDIPortEvent(EMidiPortEvent /*event*/, const std::string& /*detail*/) {}
  // The host tells the musician something about the state it keeps for the
  // plug-in (kAudioUnitProperty_HostNotice): a status line and the line
  // below it. Under the lock, on the host's thread; the base ignores it.
  virtual void OnHostNotice(const std::string& /*status*/, const std::string& /*detail*/) {}
  // The host restored the state it keeps for the plug-in and says so in
  // status (kAudioUnitProperty_HostRestoredNotice); the plug-in adds what
  // it holds unsaved. Under the lock, on the host's thread.
  virtual void OnHostRestored(const std::string& /*status*/) {}
  // The host would close the editor and end (kAudioUnitProperty_HostClosing):
  // the plug-in may ask the musician about work it holds unsaved first.
  // Whether the host may close; false keeps it running. Under the lock, on
  // the host's thread.
  virtual bool OnHostClosing() { return true; }
  // Writes "" into noteName and returns false.
  virtual bool MidiNoteName(int noteNumber, char* noteName);
  virtual bool SerializeState(ByteChunk* chunk) { return SerializeParams(chunk); }
  // The position behind the state, or a negative value when it ended early.
  virtual int UnserializeState(ByteChunk* chunk, int startPos) { return UnserializeParams(chunk, startPos); }
  // Compares the automated parameters with the doubles stored in data from
  // the startIndex-th double on (single-precision difference below 1e-5 is
  // equal). dataSize is the number of bytes in data: too few bytes for every
  // automated parameter compare unequal, and nothing past them is read.
  virtual bool CompareState(const uint8_t* data, int startIndex, int dataSize);
  virtual void OnWindowResize() {}
  virtual bool HostRequestingAboutBox() { return false; }
  virtual void OnHostIdentified() {}
  virtual void PopupHostContextMenuForParam(int /*index*/, int /*x*/, int /*y*/) {}
  // The user path and the hardware path of a parameter change (see
  // PARAMETER CHANGES). An index outside the list is ignored.
  virtual void SetParameterFromGUI(int index, double normalizedValue);
  virtual void SetParameterFromGUI2(int index, double normalizedValue);
  virtual void BeginInformHostOfParamChange(int index) = 0;
  virtual void InformHostOfParamChange(int index, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChange(int index) = 0;
  virtual void InformHostOfProgramChange() = 0;
  virtual bool IsRenderingOffline() { return false; }
  virtual int GetSamplePos() = 0;
  virtual double GetTempo() = 0;
  virtual void GetTimeSig(int* numerator, int* denominator) = 0;
  virtual void GetTime(ITimeInfo* timeInfo) = 0;
  virtual EHost GetHost() { return mHost; }
  virtual EAPI GetAPI() { return mAPI; }
  virtual void ResizeGraphics(int width, int height) = 0;
  // Hands every parameter's value to the GUI (no change handler runs); does
  // nothing without a GUI. Takes no lock.
  virtual void RedrawParamControls();
  virtual void SetLatency(int samples) { mLatency = samples; }
  virtual bool SendMidiVST(IMidiMsg* msg) = 0;
  virtual bool SendMidiMsg(IMidiMsg* msg) = 0;
  virtual bool SendMidiSysex(unsigned char* /*bytes*/, int /*size*/) { return false; }
  virtual bool SendPatchSysex(unsigned char* /*bytes*/, int /*size*/) { return false; }
  // Overrides send the bytes as they are; SendMidiSysex frames a message whose first byte is not F0.
  virtual bool SendMidiSysex2(std::vector<unsigned char> /*bytes*/) { return false; }
  virtual void HostSpecificInit() {}
  // Ignored for null. Under the lock: tells the GUI every parameter's
  // position, lets it prepare its drawing, then owns it (a GUI attached
  // before is deleted).
  virtual void AttachGraphics(IGraphics* graphics);
  virtual bool SendSysEx(ISysEx* /*msg*/) { return false; }
  virtual void DirtyPTCompareState() {}
  virtual void PresetsChangedByHost() {}
  // Resizes and zeroes every scratch buffer when n differs from the block size.
  virtual void SetBlockSize(int n);

  // ==== CHANNELS AND BUFFERS ================================================
  // Ranges are clipped to the channel count; frame counts to the block size
  // (the scratch buffers hold one block). Run on the render thread, no lock.

  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  int NChannelIO() const { return mChannelIO.GetSize(); }
  const ChannelIO* GetChannelIO(int index) const { return mChannelIO.Get(index); }
  // True when a layout matches; a negative count matches any count.
  bool LegalIO(int nIn, int nOut) const;
  // Disconnects inputs from index 2 on; marks outputs from index 2 on connected.
  void LimitToStereoIO();
  // A disconnected channel's slot points at its scratch buffer (null when empty).
  void SetInputChannelConnections(int index, int n, bool connected);
  void SetOutputChannelConnections(int index, int n, bool connected);
  bool IsInChannelConnected(int index) const;   // false outside the list
  bool IsOutChannelConnected(int index) const;  // false outside the list

  // Connected channels of the range take the next host pointer each.
  void AttachInputBuffers(int index, int n, double** data, int nFrames);
  // Connected channels convert the next host pointer's frames into their
  // scratch buffer and read from there (frames below 1 only point them).
  void AttachInputBuffers(int index, int n, float** data, int nFrames);
  void AttachOutputBuffers(int index, int n, double** data);
  // Connected outputs write into their scratch buffer; the host pointer
  // receives the converted samples after processing.
  void AttachOutputBuffers(int index, int n, float** data);
  void PassThroughBuffers(double sampleType, int nFrames);
  void PassThroughBuffers(float sampleType, int nFrames);
  void ProcessBuffers(double sampleType, int nFrames);
  void ProcessBuffers(float sampleType, int nFrames);
  void ProcessBuffersAccumulating(float sampleType, int nFrames);
  void ZeroScratchBuffers();

  // ==== PARAMETER CHANGES AND CHUNKS ========================================
  // A parameter chunk is one 8-byte double per parameter, nothing else. The
  // automated parameters are the first NAutomatedParams(); the rest are the
  // non-automated block.

  // Calls OnParamChange for every automated parameter, then Reset. No lock:
  // the caller holds it.
  void OnParamReset();
  // Appends the automated values; false when the chunk stayed empty.
  bool SerializeParams(ByteChunk* chunk);
  // Reads the automated values from startPos, each limited to its range (no
  // step rounding, no handler). A value that is not wholly in the chunk
  // leaves its parameter and the rest untouched and gives -1. A negative
  // start reads nothing and is returned.
  int UnserializeParams(ByteChunk* chunk, int startPos);
  // The same for the first count non-automated parameters (count limited to
  // their number; below 1 writes or reads nothing).
  bool SerializeNonAutomatedParams(ByteChunk* chunk, int count);
  int UnserializeNonAutomatedParams(ByteChunk* chunk, int startPos, int count);
  // Under the lock, tells the host every automated parameter's position.
  void DirtyParameters();

  void SetInputLabel(int index, const char* label);   // ignored outside the channels
  void SetOutputLabel(int index, const char* label);  // ignored outside the channels
  // Index 0 or 1 only: replaces the label there, else inserts it at the end.
  void SetInputBusLabel(int index, const char* label);
  // Any index from 0: replaces the label there, else inserts it at the end.
  void SetOutputBusLabel(int index, const char* label);
  const char* GetInputBusLabel(int index) const;   // null when there is none
  const char* GetOutputBusLabel(int index) const;  // null when there is none
  int NInputBusLabels() const { return mInputBusLabels.GetSize(); }
  int NOutputBusLabels() const { return mOutputBusLabels.GetSize(); }

  // ==== PRESETS, PROGRAM AND BANK FILES =====================================
  // Every fill takes the first uninitialised preset (none left: nothing
  // happens), marks it initialised, names it and appends to its chunk.

  static IPreset* GetNextUninitializedPreset(KIT_PtrList<IPreset>* presets);
  // count presets holding SerializeState, named name ("Empty" when null).
  void MakeDefaultPreset(const char* name, int count);
  // One value per automated parameter: an int for the bool, int and enum
  // kinds, a double for the others.
  void MakePreset(const char* name, ...);
  // nPairs pairs of (int index, value typed as for MakePreset); parameters
  // not named keep their current value. An index outside the automated
  // parameters ends the list (the type of its value is unknown).
  void MakePresetFromNamedParams(const char* name, int nPairs, ...);
  void MakePresetFromChunk(const char* name, const ByteChunk* chunk);
  // Decodes the Base64 text into exactly size bytes (zeros past the data).
  void MakePresetFromBlob(const char* name, const char* blob, int size);
  // "user preset N", N = one more than the names holding "user preset";
  // name holds IPreset::kNameSize bytes.
  static void MakeDefaultUserPresetName(KIT_PtrList<IPreset>* presets, char* name);
  void EnsureDefaultPreset();
  void PruneUninitializedPresets();
  // Restores an initialised preset's state, or snapshots the live state into
  // an uninitialised one (named as a user preset); then makes it current.
  bool RestorePreset(int index);
  bool RestorePreset(const char* name);        // the first preset of that exact name
  const char* GetPresetName(int index) const;  // "" outside the list
  int NPresets() const { return mPresets.GetSize(); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // Snapshots the live state into the current preset; renames it when name
  // is neither null nor empty.
  void ModifyCurrentPreset(const char* name = nullptr);
  // Per preset: name (int32 length and bytes), initialised byte, snapshot.
  bool SerializePresets(ByteChunk* chunk);
  // Reads what SerializePresets wrote, then restores the current preset;
  // returns the position behind the last preset, or -1 when it ended early.
  int UnserializePresets(ByteChunk* chunk, int startPos);
  // Text dumps for building presets into code; names holds one text per
  // automated parameter.
  void DumpPresetSrcCode(const char* path, const char* const* paramNames);
  void DumpPresetBlob(const char* path);
  // Program ("fxp") and bank ("fxb") files: the state form when the plug-in
  // does state chunks, else the parameter form. The file is asked of the
  // GUI; without a GUI, with no answer, or when the file cannot be written
  // or read, the result is false. A failed save leaves an existing file as
  // it was; a short, damaged or foreign file is refused before anything changes.
  bool SaveProgramAsFXP(const char* defaultFileName);
  bool SaveBankAsFXB(const char* defaultFileName);
  bool LoadProgramFromFXP();
  bool LoadBankFromFXB();
  // Empties the chunk and writes the version header ("tffp", version 0x00010000).
  static void InitChunkWithIModuleVer(ByteChunk* chunk);
  // The version behind the header at position (which moves past it), or 0
  // with the position unchanged when there is no header; -1 and version 0
  // when the header is cut after its magic.
  static int GetIModuleVerFromChunk(ByteChunk* chunk, int& position);

  // ==== EXTERNAL MIDI PORTS =================================================
  // One output and one input port of the computer, chosen by name. The
  // choice is recorded at once and kept by its name until another is made;
  // a thread of the ports' own (the port thread) opens the port of that
  // name, off the caller's thread and under none of its locks, as soon as
  // it is there and the server takes the client: a port missing when it
  // was chosen or restored, and one that went away (a partner switched
  // off), is opened once a port of the name appears; one the server
  // refused is tried again. What became of a choice comes back as an
  // event (OnExternalMIDIPortEvent) and is read in the status of the port
  // (ExternalMIDIInStatus, ExternalMIDIOutStatus). The port thread is the
  // one owner of that status, and the output's status is the one answer to
  // whether it is open (IsExternalMIDIOutOpen).
  //
  // Name lists: entry 0 "OFF", then one entry per port present (a port
  // whose name cannot be read under a unique placeholder), then the port
  // chosen when none of its name is there: read anew whenever ports come
  // and go (kMidiPortsListed), so that a list never hides a port that is
  // there. The clients that open ports are made by the port thread.
  //
  // Incoming messages wait in a queue that the MIDI library's thread fills
  // and a thread of ours empties (IMidiInQueue); outgoing ones wait for the
  // pacer's thread (IMidiOutPacer). A watch of the back end's ports
  // (MidiPortWatch), where it has one, tells the port thread of ports and
  // clients that came and went and of the server's end.

  // The name lists now; the first waits for the first reading of the ports
  // (ShowExternalMIDIPorts never does).
  std::vector<std::string> getExternalMIDIOutNames();
  std::vector<std::string> getExternalMIDIInNames();
  // Starts the port thread, whose first work is that reading, so that the
  // caller can go on meanwhile (a start-up builds its library and window).
  void ReadMidiPortsAhead();
  // Records the choice (name "" or "OFF": none) and wakes the port thread;
  // returns at once. True when the port of that name is open already: the
  // choice changes nothing and no event follows it.
  bool ChooseExternalMIDIOut(const std::string& name);
  bool ChooseExternalMIDIIn(const std::string& name);
  MidiPortStatus ExternalMIDIOutStatus();
  MidiPortStatus ExternalMIDIInStatus();
  // What the server did when the port thread last asked it for a client
  // (kUnknown until the first reading; kNotAnswering as soon as an open or
  // a request of the port thread waits kJackNotAnsweringAfter).
  EMidiServer MidiServerState();
  // Writes a direction's name list into the parameter of its port choice
  // (one value per entry, its text the entry) and sets the parameter to
  // the entry of the name chosen; the controls follow. The lists as they
  // stand: before the first reading, "OFF" and the name chosen
  // (kMidiPortsListed tells when the reading changed them). Takes the
  // plug-in's lock, never while the server answers. readNow (a menu about to open):
  // the port thread reads the ports first, waited for kMenuReadingMs at
  // most (the last reading serves when it is busy with a slow server).
  void ShowExternalMIDIPorts(int paramIdx, bool input, bool readNow = false);
  static constexpr int kMenuReadingMs = 100;
  // The full name of entry value of the list ShowExternalMIDIPorts last
  // wrote for the direction (a parameter's text may be cut); "" for entry
  // 0 ("OFF") and for one beyond it.
  std::string ExternalMIDIPortListed(bool input, int value);
  // Chooses the port of that name (index 0: none) and waits until the port
  // thread has settled the choice; not under the plug-in's lock. Writes the
  // list entry of the name into index and returns it when the port opened;
  // 0 when it did not, with index 0 when no port of the name is there (it
  // stays chosen: it opens once it appears) and the entry when it would not
  // open. Messages posted to the output before still go to the port let
  // go, and to no other, before it closes: the pacer sends them on its own
  // thread, and the call does not wait for them.
  int setExternalMIDIOut(int& index, const std::string& name);
  int setExternalMIDIIn(int& index, const std::string& name);
  // Replaces the output client with one that offers a port "From <name>"
  // (on the port thread, waited for); the output chosen becomes none.
  bool initializeVirtualOutput(const std::string& name);
  int getExternalMIDIOutDevice(const std::string& name);  // list entry or -1
  int getExternalMIDIInDevice(const std::string& name);   // list entry or -1
  // 0 "OFF", 1 "virtual output" / "virtual input", port number + 1 of the
  // first port of that name, else -1.
  int GetMIDIOutPortNumber(const std::string& name);
  int GetMIDIInPortNumber(const std::string& name);
  // The MIDI library's input callback; user data is the client's
  // MidiInSource. Runs on the library's thread (JACK's process thread):
  // queues a copy of the message, tagged with its client, for the input's
  // thread and returns; it never sleeps. A client let go is not heard.
  static void MIDICallback(double timeStamp, std::vector<unsigned char>* message, void* userData);
  // Cuts the bytes into whole messages by their status (IMidiInSplit): a
  // real-time byte inside another message, a SysEx among them, is a message
  // of its own, and a SysEx may come in pieces. A SysEx (F0 ... F7) reaches
  // ProcessSysEx as an ISysEx valid during the call, any other message
  // ProcessMidiMsg as an IMidiMsg (missing data bytes 0); both with offset
  // 0 and fromDevice true. Timing clock, tick, time-code quarter frames and
  // active sensing are not delivered. The input's thread calls it for each
  // queued message in turn.
  static void processMIDIInput(double timeStamp, std::vector<unsigned char>* message, void* userData);
  // Every message to SendMidiMsg in order; true when all calls were.
  bool SendMidiMsgs(const KIT_TypedBuf<IMidiMsg>* messages);
  // The render thread calls it on every render: what that thread sends never
  // waits for room in the output's queue (dropped and counted instead).
  void MarkRealTimeThread() { mRealTimeThread.store(std::this_thread::get_id(), std::memory_order_relaxed); }

 protected:
  // Posts the bytes for the external output port; the pacer sends them in
  // the order posted, serialised with opening and closing the port. False
  // (nothing sent) without an open port, for an empty message, or when a
  // real-time thread finds the pacer's queue full (counted and reported).
  bool SendToExternalMIDIOut(const uint8_t* bytes, int size);
  // Whether the output's port is open now: its status is kOpen (or a
  // virtual port is offered). Read at once, without a lock, by every send.
  bool IsExternalMIDIOutOpen() const { return mMidiOutOpen.load(); }
  // An input port is open: what the port sends reaches the plug-in.
  bool IsExternalMIDIInOpen() const { return mMidiInOpenTag.load() != 0; }
  // Closes both ports and deletes both clients; a derived destructor calls
  // it first when its MIDI handlers use members it is about to destroy.
  void CloseExternalMIDIPorts();
  // From now on nothing is sent: the output answers closed for good (its
  // port closes with CloseExternalMIDIPorts, which calls this first).
  void EndExternalMIDIOutSends();

  int mNonAutomated = 0;

  // External MIDI (IModuleBaseMidi.cpp).
  // What the input client's callback is given: the plug-in and the
  // client's own tag (never 0, never used twice). It lives as long as its
  // client and goes after it.
  struct MidiInSource {
    IModuleBase* plug;
    uint32_t tag;
  };
  // The input client with the source its callback is given. The source is
  // declared first, so it goes after the client (whose thread reads it
  // until then).
  struct HeldMidiIn {
    std::unique_ptr<MidiInSource> source;
    std::unique_ptr<MIDIInClient> client;
    HeldMidiIn() = default;
    HeldMidiIn(HeldMidiIn&&) = default;
    // Member-wise assignment would free the source before the client.
    HeldMidiIn& operator=(HeldMidiIn&&) = delete;
    // The client (its port, its thread), then the source.
    void Reset();
  };
  // The clients: the port thread's alone, and teardown's once it ended (the
  // output's read by the pacer's sender under mMidiOutMutex).
  HeldMidiIn mMidiIn;  // empty: none
  std::unique_ptr<MIDIOutClient> mMidiOut;
  uint32_t mMidiInTags = 0;  // the last tag given
  // The tag of the client whose port is open now, 0 while none is: set
  // (release) once the port is open, cleared when it closes. The MIDI
  // library's threads read it before they queue a message, and the input's
  // thread before it calls into the object, so everything the opening
  // thread did before, construction included, is seen by both; a message of
  // any other client (one let go, still open until the closer closes it) is
  // dropped on either side.
  std::atomic<uint32_t> mMidiInOpenTag{0};
  // The output's status says open: written with the status, under
  // mMidiPortMutex (SetMidiPortState), read by every send without a lock.
  std::atomic<bool> mMidiOutOpen{false};
  bool mMidiOutEnded = false;  // EndExternalMIDIOutSends; guarded by mMidiPortMutex
  // Serialises sends with putting a port in and taking it out (the port
  // thread opens and closes it under no lock). Lock order (KIT/lockrank.h,
  // checked in debug builds): the plug-in's lock, then this one; teardown
  // under neither, and no wait for messages to drain under either (LetMidiOutGo).
  std::mutex mMidiOutMutex;
  // The incoming messages and the thread that hands them to the plug-in.
  IMidiInQueue mMidiInQueue;
  // The input's thread alone cuts messages; a port opened asks it to start
  // afresh. The size of the last message too big for the queue (0: none).
  IMidiInSplit mMidiInSplit{IMidiInQueue::kDefaultCapacity};
  std::atomic<bool> mMidiInSplitReset{false};
  std::atomic<size_t> mMidiInTooBig{0};
  std::thread mMidiInThread;
  std::atomic<bool> mMidiInStop{false};
  // The thread that called MarkRealTimeThread last.
  std::atomic<std::thread::id> mRealTimeThread{};
  // The watch of the JACK server (made by the port thread; stopped when the
  // ports close for good). Its notices wake the port thread.
  std::shared_ptr<MidiPortWatch> mMidiWatch;
  // The watch's generation each client was made under (-1: none known).
  int64_t mMidiInGeneration = -1;
  int64_t mMidiOutGeneration = -1;  // guarded by mMidiOutMutex
  // Output clients let go while messages posted for their port still
  // waited in the pacer, oldest first; each goes to the closer once the
  // pacer has handed them on (RetireMidiOut). Guarded by mMidiOutMutex.
  struct RetiringMidiOut {
    uint64_t id;
    std::unique_ptr<MIDIOutClient> client;
    int64_t generation;  // the watch's, it was made under
  };
  std::deque<RetiringMidiOut> mMidiOutRetiring;
  uint64_t mMidiOutRetired = 0;  // the last id given; guarded by mMidiOutMutex
  // Once the ports close for good: clients let go are closed, not kept, and
  // asked nothing of the server but their close; all the closes together
  // are waited for until mMidiEndBy at most (JackWaitDeadline).
  std::atomic<bool> mMidiEnding{false};
  std::chrono::steady_clock::time_point mMidiEndBy{};
  // Clients let go whose port closed, for the next port chosen.
  IMidiSpareClients<MIDIInClient> mSpareMidiIns;
  IMidiSpareClients<MIDIOutClient> mSpareMidiOuts;
  // Closes the clients let go, off the thread that let them go. Declared
  // after what its closes reach (the spares, mMidiEnding), so that it
  // finishes before they go.
  IMidiClientCloser mMidiCloser;
  // The outgoing messages' pacer: made with the first output client,
  // stopped when the output closes for good and deleted with the object,
  // so that a late poster never meets a deleted one. Declared after the
  // clients its sender reads and the closer its retired clients go to, so
  // that it stops before they go.
  IMidiOutPacerSlot mMidiOutPacer;

  // The port thread (IModuleBaseMidiPorts.cpp) and the choices it settles.
  // One direction: the choice and its status, guarded by mMidiPortMutex;
  // what is open, the port thread's own.
  struct MidiPortSide {
    explicit MidiPortSide(bool in) : input(in) {}
    const bool input;
    std::string chosen;    // "" for none
    uint64_t choice = 0;   // counts the choices made
    uint64_t settled = 0;  // the last choice the port thread settled
    MidiPortStatus status;
    std::string open;                                 // the name of the port open now, "" for none
    uint64_t incarnation = 0;                         // its partner's, as the watch told when it opened
    std::chrono::steady_clock::time_point retryAt{};  // a failed open is tried again then
    bool retrying = false;                            // an open failed: tried again at retryAt
    // The port open for the choice went away and is not open again: a
    // failed open of it, or its name gone, is its loss, not a new verdict.
    bool wentAway = false;
    // A virtual port is offered (the output's, initializeVirtualOutput)
    // until the next choice; guarded by mMidiPortMutex.
    bool offered = false;
  };
  MidiPortSide mMidiInSide{true};
  MidiPortSide mMidiOutSide{false};
  // A leaf (KIT/lockrank.h): held for no call into the server or the plug-in.
  RankedMutex mMidiPortMutex{kLockRankLeaf};
  std::condition_variable_any mMidiPortWake;     // news for the port thread
  std::condition_variable_any mMidiPortSettled;  // a choice settled, the first reading made
  bool mMidiPortNews = false;                    // guarded by mMidiPortMutex, as all below
  bool mMidiPortsStop = false;
  bool mMidiPortsRead = false;  // the first reading was made
  // Readings asked for by a menu about to open, and the last ask a reading
  // begun after it answered; the ask of the look under way (port thread).
  uint64_t mMidiPortReadAsked = 0, mMidiPortReadDone = 0, mMidiPortReadLooking = 0;
  std::vector<std::string> mMidiPortInputs, mMidiPortOutputs;  // the last reading
  std::vector<std::string> mMidiInListed, mMidiOutListed;      // as ShowExternalMIDIPorts wrote them
  std::vector<std::function<void()>> mMidiPortTasks;           // run on the port thread in turn
  std::thread mMidiPortThread;
  bool mMidiServerLossTold = false;                 // the port thread's own: the server's loss was told
  EMidiServer mMidiServer = EMidiServer::kUnknown;  // MidiServerState; guarded by mMidiPortMutex
  // The port thread's waits on the server end (JackWaitScope): the ports
  // close for good.
  std::atomic<bool> mMidiPortsAbandon{false};
  // The server stopped answering while the port thread waits for it: the
  // input's thread tells the plug-in (kMidiServerState).
  std::atomic<bool> mMidiServerNews{false};

  KIT_PtrList<ChannelIO> mChannelIO;
  char mEffectName[128] = {};
  char mProductName[128] = {};
  char mMfrName[128] = {};
  int32_t mUniqueID;
  int32_t mMfrID;
  int32_t mVersion;
  EAPI mAPI;
  EHost mHost = kHostUninit;
  int32_t mHostVersion = 0;
  bool mDoesChunks;
  bool mIsInst;
  bool mIsBypassed = false;
  int mCurrentPresetIdx = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency;
  KIT_String mPreviousPath;
  KIT_PtrList<const char> mParamGroups;
  IGraphics* mGraphics = nullptr;
  KIT_PtrList<IPreset> mPresets;
  KIT_TypedBuf<double*> mInData{4096};
  KIT_TypedBuf<double*> mOutData{4096};
  KIT_PtrList<InChannel> mInChannels;
  KIT_PtrList<OutChannel> mOutChannels;
  KIT_PtrList<KIT_String> mInputBusLabels;
  KIT_PtrList<KIT_String> mOutputBusLabels;

 private:
  struct FileImage;
  void AppendProgramHeader(FileImage* image, const char* form, uint32_t byteSize, const char* name);
  template <class Sample>
  static void PassThrough(Sample** inputs, Sample** outputs, int nIn, int nOut, int nFrames);
  void ChangeParameter(int index, double normalizedValue, bool fromHardware);
  int FramesInBlock(int nFrames) const;
  bool AskForFile(KIT_String* path, bool save, const char* defaultFileName, const char* extension);
  bool ReadProgram(ByteChunk* file);
  bool ReadBank(ByteChunk* file);
  void CloseExternalMIDIIn();
  void CloseExternalMIDIOut();
  // Stops the port thread (a call into the server it waits for ends by the
  // ports' end at the latest).
  void StopMidiPorts();
  // The time by which the ports' closing ends, set when it begins.
  std::chrono::steady_clock::time_point MidiEndBy();

  // ---- The port thread (IModuleBaseMidiPorts.cpp) ----
  // Starts it unless it runs; mMidiPortMutex held.
  void StartMidiPorts();
  // Records a choice; the port of that name was open already.
  bool ChooseMidiPort(MidiPortSide& side, const std::string& name, uint64_t* choice);
  // Waits until the choice was settled (or the ports end); its status.
  MidiPortStatus AwaitMidiPort(MidiPortSide& side, uint64_t choice);
  // Runs task on the port thread and waits for it.
  void RunOnMidiPortThread(std::function<void()> task);
  void RunMidiPorts();
  // One look at the server, the lists and both choices; when the port
  // thread should look again at the latest.
  std::chrono::steady_clock::time_point LookAtMidiPorts();
  // Brings one direction to its choice: keeps, closes or opens its port.
  // refused: the server's answer when the watch could not connect for a
  // running server that refused it or did not answer (kRunning otherwise).
  void SettleMidiPort(MidiPortSide& side, const std::vector<std::string>& present, MidiPortWatch* watch,
                      bool serverGone, EMidiServer refused);
  // Writes the direction's state into its status (and the output's into
  // the answer every send reads); mMidiPortMutex held.
  void SetMidiPortState(MidiPortSide& side, EMidiPortState state);
  // The server's answer changed: written, and told unless the ports end.
  void SetMidiServerState(EMidiServer server);
  // Opens the port of that name on a client of the watch's generation: 1
  // opened, 0 no port of the name, -1 it would not open (server: what the
  // server did, kRunning unless it took no client).
  int OpenMidiIn(const std::string& name, int64_t generation, EMidiServer* server);
  int OpenMidiOut(const std::string& name, int64_t generation, EMidiServer* server);
  // Closes the port open now (the output's after what was posted for it).
  void CloseMidiPort(MidiPortSide& side, bool alive);
  // The name list of a direction: "OFF", the ports, the chosen one if absent.
  std::vector<std::string> MidiPortNames(bool input);

  // ---- The clients (IModuleBaseMidi.cpp) ----
  // Hand the client to mMidiCloser (null afterwards), which closes its
  // port and keeps or deletes it (a client of a server that went away is
  // only deleted); the input stops taking messages at once.
  void LetMidiInGo(bool alive = true);
  // The output's client waits until the pacer has sent what was posted
  // for its port; with alive false it goes at once, with those waiting.
  void LetMidiOutGo(bool alive = true);  // mMidiOutMutex held
  // The pacer's thread, when it has handed on what was posted for the
  // client let go under that id: the client goes to mMidiCloser.
  void RetireMidiOut(uint64_t id);
  // The closer's thread: the client's port closes; a client made under a
  // generation of the watch that may open another port is kept for the
  // next one chosen (mSpareMidiIns, mSpareMidiOuts), else deleted (with
  // its port, at once, once the ports close for good).
  void CloseMidiInKeepingClient(std::unique_ptr<MIDIInClient> client, int64_t generation);
  void CloseMidiOutKeepingClient(std::unique_ptr<MIDIOutClient> client, int64_t generation);
  // The output's pacer, made once, with the sender that reads the client.
  void MakeMidiOutPacer();
  // The watch, made when there is none yet (null for a back end without).
  MidiPortWatch* MidiWatch();
  // The input's thread: takes the queued messages in turn. Made once.
  void StartMidiInput();
  void RunMidiInput();
  // One whole incoming message to the plug-in's handler of its kind.
  void HandleMidiIn(const uint8_t* bytes, size_t size);
  // After a port opened: the pacer keeps the pace of the watched server.
  void PaceMidiOut();
  // The clients of a server that went away are deleted (and left null)
  // before any new client is opened in the process: closing one of them
  // after that crashes the JACK library.
  void DropDeadMidiClients();
};
