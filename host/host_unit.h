// One instance of a plug-in's component, as the host drives it: open, set
// up (sample rate, host callbacks and identity, block size, stream formats),
// initialise, render, MIDI, parameters, properties and the class-info state
// kept in files, close. Every call the unit refuses comes back as a message
// naming the call and the status.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "host/bundle_loader.h"
#include "host/transport.h"

// "invalid property value" and the like for a status; "" when unknown.
const char* StatusName(OSStatus status);
// "the unit refused <call> with status N (name)".
std::string Refusal(const std::string& call, OSStatus status);

// Reads a saved state's file whole; false with a message when it cannot be
// read or is too large for a saved state.
bool ReadStateFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

struct UnitSettings {
  double sampleRate = 48000.0;
  uint32_t maxFrames = 512;
  uint32_t outputChannels = 2;
};

class HostUnit {
 public:
  HostUnit(const LoadedComponent& component, HostTransport* transport, FILE* out);
  ~HostUnit();
  HostUnit(const HostUnit&) = delete;
  HostUnit& operator=(const HostUnit&) = delete;

  // Opens a new instance through the component's entry (closing one open before).
  bool Open(std::string* error);
  // Sets sample rate, host callbacks and identity, the largest block and the
  // stream formats, then initialises the unit.
  bool Setup(const UnitSettings& settings, std::string* error);
  void Close();
  AudioUnit Unit() const { return m_unit; }

  // One render call on output bus 0 into buffers first filled with a marker;
  // *silent tells whether every sample came back 0.
  OSStatus Render(uint32_t frames, double sampleTime, uint32_t timeStampFlags, bool* silent);

  bool SaveState(const std::string& path, std::string* error);
  bool RestoreState(const std::string& path, std::string* error);

  // The unit's class-info dictionary as an XML property list, taken under
  // the unit's lock (any thread; the instance stays while it is taken).
  bool TakeState(std::vector<uint8_t>* xml, std::string* error);
  // Why a saved state was not given to the unit.
  enum class StateFault { kNone, kNotAPropertyList, kNotThisUnits, kRefused };
  // Gives the unit a state as TakeState took it; what kept it from the unit
  // otherwise (a dictionary of another component is not given to it).
  StateFault GiveState(const std::vector<uint8_t>& xml, std::string* error);
  // Tells the musician through the unit's status lines; false when the
  // unit does not take host notices.
  bool Notify(const std::string& status, const std::string& detail);
  // Tells the musician that the state was restored, in status; the unit
  // adds what it holds unsaved. False when the unit does not take it.
  bool NotifyRestored(const std::string& status);
  // Before the host closes the editor and ends: the unit may ask the
  // musician about work it holds unsaved. Whether the host may close (a
  // unit that does not answer lets it).
  bool MayClose();

  // Prints every property of the interface's table with status, size,
  // writability and value.
  void PrintProperties();
  // Prints one property; false when the unit refuses it.
  bool PrintProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     std::string* error);

 private:
  static void HearEvent(void* self, const AudioUnitEvent* event);

  const LoadedComponent& m_component;
  HostTransport* m_transport;
  FILE* m_out;
  void CloseInstance();
  OSStatus SetState(CFPropertyListRef state);

  AudioUnit m_unit = nullptr;
  // Held while the instance is opened, closed or its state taken: a thread
  // of the host's own takes it while the main thread may reopen the unit.
  std::mutex m_instance;
  uint32_t m_outputChannels = 2;
  std::vector<std::vector<float>> m_buffers;
  std::vector<uint8_t> m_bufferList;
};
