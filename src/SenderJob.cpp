/*
 * Gives each job code a row holding its thread, its start action, its status words and the body
 * that calls the MIDI sender. Rows are found by code, and the status text comes through them. Job
 * equality walks every field through a structured binding, and compares the shared bank and sound
 * stores by content.
 */
#include "src/SenderJob.h"

#include <tuple>
#include <utility>

#include "src/MIDIMessageSender.h"

namespace {

// Every field of a job. The binding names each one: a field added to
// SenderJob stops the build here until it is named, so no field is left out
// of the comparison.
auto fieldsOf(const SenderJob& job) {
  // The binding names need not match the members: they bind in declaration order, so patch is
  // librarianPatch and deviceId is globalDeviceId.
  const auto& [code, patch, program, storeBank, storeColumn, requestBank, requestCount, slot, requestEnabled,
               deviceId, editBuffer, toLibrarian, storeSound, initOnRequest, clockArgument] = job;
  // std::tie holds references into job, so the tuple is used only while both jobs live, within a
  // single comparison.
  return std::tie(code, patch, program, storeBank, storeColumn, requestBank, requestCount, slot,
                  requestEnabled, deviceId, editBuffer, toLibrarian, storeSound, initOnRequest,
                  clockArgument);
}

// Fields without an overload below use their own ==. These are the ints, the bools, requestBank,
// and librarianPatch, which is compared by address.
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}

// Patches match by name, category and message bytes, in order; no other member of a patch is
// compared.
bool samePatches(const PatchList& a, const PatchList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].category != b[i].category || a[i].messages != b[i].messages)
      return false;
  return true;
}

// Two stores of banks of the same name and slots are the one store.
bool same(const std::shared_ptr<const StoredBank>& a, const std::shared_ptr<const StoredBank>& b) {
  // The same pointer, including two nulls, is equal; a null and a non-null store are not.
  if (a == b) return true;
  return a && b && a->name == b->name && samePatches(a->patches, b->patches);
}

// Two stores of the same sound into the same slot are the one store.
bool same(const std::shared_ptr<const StoredSound>& a, const std::shared_ptr<const StoredSound>& b) {
  if (a == b) return true;
  // With both stores present, two copies of the same click match, for example two separately made
  // records of one sound for slot 3 of one bank.
  return a && b && a->bank == b->bank && a->slot == b->slot && a->record == b->record;
}

template <class Tuple, size_t... I>
bool sameAll(const Tuple& a, const Tuple& b, std::index_sequence<I...>) {
  // A fold over && stops at the first differing field. Each field picks the overload of same by
  // its type, so the two shared_ptr fields get the content comparisons.
  return (same(std::get<I>(a), std::get<I>(b)) && ...);
}

// The rows are searched by code, so their order doesn't matter; codes 1 and 10 have no row. The
// three clock rows have null words, so their action text is empty.
constexpr JobRow kJobRows[] = {
    {kJobSendArrangement, JobThread::kData, JobStart::kNothing,
     [](const SenderJob& job) -> std::string {
       return job.storeToLibrarian ? "Store to the librarian" : "Sound send";
     },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       if (job.storeToLibrarian)
         sender.storeSoundInLibrarian(job.storeSound.get());
       else
         sender.sendArrangementToDevice();
     }},
    {kJobSendLibrarianPatch, JobThread::kData, JobStart::kNothing,
     [](const SenderJob&) -> std::string { return "Patch send"; },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.sendPatchToDeviceFromLibrarian(job.librarianPatch);
     }},
    {kJobStoreAllPatches, JobThread::kData, JobStart::kNothing,
     [](const SenderJob&) -> std::string { return "Bank store"; },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.storeAllPatchesToDeviceFromLibrarian(job.storeBank.get(), job.storeColumn);
     }},
    {kJobActiveArrangementRequest, JobThread::kData, JobStart::kNothing,
     [](const SenderJob&) -> std::string { return "Sound request"; },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.sendActiveArrangementRequestSysex(job.requestEnabled);
     }},
    {kJobPartRequest, JobThread::kData, JobStart::kNothing,
     [](const SenderJob& job) { return "Request of program " + std::to_string(job.partProgram + 1); },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       // partProgram counts from 0: a partProgram of 4 shows "Request of program 5" while the
       // sender receives 4.
       sender.sendPartRequestSysex(job.requestEnabled, job.partProgram);
     }},
    {kJobSinglePatchRequest, JobThread::kData, JobStart::kClearSlotStored,
     [](const SenderJob&) -> std::string { return "Patch request"; },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.sendSinglePatchRequestSysex(job.editBufferRequest, job.requestBank, job.slot);
     }},
    {kJobAllPatchRequest, JobThread::kData, JobStart::kClearSlotStored,
     [](const SenderJob& job) { return "Request of " + std::to_string(job.requestCount) + " patches"; },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.sendAllPatchRequestSysex(job.requestCount, job.requestBank);
     }},
    {kJobInitClassicPatch, JobThread::kData, JobStart::kNothing,
     [](const SenderJob&) -> std::string { return "Slot init"; },
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.initClassicPatch(job.initOnRequest, job.requestBank, job.slot);
     }},
    {kJobDeviceIdEnquiry, JobThread::kData, JobStart::kClearSlotStored,
     [](const SenderJob&) -> std::string { return "Connection check"; },
     [](MIDIMessageSender& sender, const SenderJob&) { sender.sendDeviceIdEnquiry(); }},
    {kJobStartClock, JobThread::kTransport, JobStart::kNothing, nullptr,
     [](MIDIMessageSender& sender, const SenderJob&) { sender.startMIDIClockOutput(); }},
    {kJobContinuousClock, JobThread::kClock, JobStart::kNothing, nullptr,
     [](MIDIMessageSender& sender, const SenderJob& job) {
       sender.sendContinuousMIDIClock(job.clockArgument);
     }},
    {kJobStopClock, JobThread::kTransport, JobStart::kNothing, nullptr,
     [](MIDIMessageSender& sender, const SenderJob&) { sender.stopMIDIClockOutput(); }},
    {kJobGlobalSettingsRequest, JobThread::kData, JobStart::kNothing,
     [](const SenderJob&) -> std::string { return "Global settings read"; },
     [](MIDIMessageSender& sender, const SenderJob&) { sender.sendGlobalSettingsRequest(); }},
};

}  // namespace

bool operator==(const SenderJob& a, const SenderJob& b) {
  constexpr size_t kFields = std::tuple_size<decltype(fieldsOf(a))>::value;
  return sameAll(fieldsOf(a), fieldsOf(b), std::make_index_sequence<kFields>());
}

bool operator!=(const SenderJob& a, const SenderJob& b) { return !(a == b); }

// This is a linear search, and the first row with a matching code wins.
const JobRow* jobRowOf(int code) {
  for (const JobRow& row : kJobRows)
    if (row.code == code) return &row;
  return nullptr;
}

std::string jobActionText(const SenderJob& job) {
  const JobRow* row = jobRowOf(job.jobCode);
  // An unknown code, or a row with null words, gives an empty string instead of a call through
  // null.
  return row && row->words ? row->words(job) : std::string();
}
