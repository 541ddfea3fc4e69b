// The data a drag of ours serves its target: the types it offers, the
// promised file written where the target says, and the list of files,
// built a slice a step and sent whole or in pieces from the program's own
// loop, so that the program draws and answers while the target reads (or
// fails to).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/WindowXConnection.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window/WindowDragXSource.h"

namespace WmXdnd {

size_t OutgoingDrag::Piece() const {
  const long words =
      XExtendedMaxRequestSize(m_display) ? XExtendedMaxRequestSize(m_display) : XMaxRequestSize(m_display);
  return std::min(kPieceBytes, static_cast<size_t>(words) * 4 / 2);
}

void OutgoingDrag::OnSelectionRequest(const XSelectionRequestEvent& request) {
  const Atoms& a = m_atoms;
  const WmDragSource& source = m_source;
  Atom answered = None;  // where the answer went
  const Atom property = request.property != None ? request.property : request.target;
  const bool promised = m_promised;
  const unsigned long mark = WmXConnection::Mark();
  if (request.selection == a.selection && request.owner == m_window) {
    if (request.target == a.targets) {
      const long offered[2] = {static_cast<long>(a.targets),
                               static_cast<long>(promised ? a.directSave : a.uriList)};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
      answered = property;
    } else if (request.target == a.uriList && !promised) {
      // Answered once the list is built (at once when it is).
      auto transfer = std::make_unique<Transfer>();
      transfer->requestor = request.requestor;
      transfer->property = property;
      transfer->target = request.target;
      transfer->time = request.time;
      transfer->by = NowMs() + g_listMs;
      m_transfers.push_back(std::move(transfer));
      m_listFailed = false;
      if (!m_serving) {
        m_serving = new WmTimer(1, [this](WmTimer*) { Serve(); });
        WmApplication::Shared().AddTimer(m_serving);
      }
      Serve();
      return;
    } else if (request.target == a.directSave && promised && source.writePromised) {
      // The target put where to write into our window's property.
      const std::string path = PathOfURI(ReadText(m_display, m_window, a.directSave, false));
      const size_t slash = path.rfind('/');
      const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
      std::string written;
      // Not once the target finished or went away (while the user was
      // asked, say): nobody would hear of the file.
      auto wanted = [this] { return !m_finished && !m_targetGone; };
      const bool saved =
          slash != std::string::npos && wanted() && source.writePromised(folder, &written, wanted);
      // Written under another name (the user kept both files): the target
      // reads where the file went from our window's property again.
      if (saved && !written.empty() && written != path.substr(slash + 1)) {
        const std::string uri = FileURI(folder + (folder == "/" ? "" : "/") + written, HostName());
        XChangeProperty(m_display, m_window, a.directSave, a.textPlain, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
      }
      const char* code = saved ? "S" : "E";
      XChangeProperty(m_display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(code), 1);
      answered = property;
    }
  }
  SendSelectionNotify(m_display, request.requestor, request.selection, request.target, answered,
                      request.time);
  WmXConnection::FailedSince(mark);  // a requestor that went away meanwhile
}

void OutgoingDrag::Serve() {
  const int64_t until = NowMs() + kSliceMs;
  auto waiting = [this] {
    return std::any_of(m_transfers.begin(), m_transfers.end(),
                       [](const std::unique_ptr<Transfer>& t) { return !t->ended && !t->inPieces; });
  };
  if (!m_listBuilt && waiting()) BuildList(until);
  const int64_t now = NowMs();
  for (size_t i = 0; i < m_transfers.size(); ++i) {
    Transfer& transfer = *m_transfers[i];
    if (transfer.ended) continue;
    if (now >= transfer.by)
      EndTransfer(transfer, true);
    else if (!transfer.inPieces && m_listBuilt)
      Answer(transfer);
  }
  Sweep();
  // More of the list to build: the next slice comes at the next step,
  // which need not wait for anything else.
  if (!m_listBuilt && waiting()) Wake(m_display, m_window, m_atoms);
}

void OutgoingDrag::BuildList(int64_t until) {
  const std::vector<const char*>& files = m_source.files;
  if (m_listNames == 0) {
    size_t estimate = 0;
    for (const char* file : files) estimate += strlen(file) + 9;  // "file://", CR LF
    m_list.reserve(std::min(estimate, g_listBytes + 1));
  }
  while (m_listNames < files.size()) {
    AppendFileURI(&m_list, files[m_listNames++], std::string());
    m_list += "\r\n";
    if (m_list.size() > g_listBytes) {
      // Larger than any list a target takes: refused.
      m_listTooLarge = true;
      std::string().swap(m_list);
      break;
    }
    if (m_listNames % 64 == 0 && NowMs() >= until) return;
  }
  m_listBuilt = true;
}

void OutgoingDrag::Reply(const Transfer& transfer, Atom property) {
  SendSelectionNotify(m_display, transfer.requestor, m_atoms.selection, transfer.target, property,
                      transfer.time);
}

void OutgoingDrag::Answer(Transfer& transfer) {
  const Atoms& a = m_atoms;
  const unsigned long mark = WmXConnection::Mark();
  if (m_listTooLarge) {
    Reply(transfer, None);
    transfer.ended = true;
  } else if (m_list.size() <= Piece()) {
    XChangeProperty(m_display, transfer.requestor, transfer.property, a.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_list.data()), static_cast<int>(m_list.size()));
    Reply(transfer, transfer.property);
    transfer.ended = true;
  } else {
    // Too large for one request: the size now, then the pieces, each once
    // the requestor deleted the last (its property changes are watched from
    // before the answer, so that no deletion is missed).
    transfer.inPieces = true;
    Select(transfer.requestor);
    const long size = static_cast<long>(m_list.size());
    XChangeProperty(m_display, transfer.requestor, transfer.property, a.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    Reply(transfer, transfer.property);
  }
  // A requestor that went away meanwhile is not waited for.
  if (WmXConnection::FailedSince(mark) && !transfer.ended) EndTransfer(transfer, false);
}

void OutgoingDrag::OnPieceRead(const XPropertyEvent& e) {
  for (auto& held : m_transfers) {
    Transfer& transfer = *held;
    if (transfer.ended || !transfer.inPieces || transfer.requestor != e.window || transfer.property != e.atom)
      continue;
    // The next piece; an empty one ends the list.
    const size_t length = std::min(Piece(), m_list.size() - transfer.at);
    XChangeProperty(m_display, transfer.requestor, transfer.property, m_atoms.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_list.data() + transfer.at),
                    static_cast<int>(length));
    XFlush(m_display);
    transfer.at += length;
    if (length == 0) EndTransfer(transfer, false);
  }
  Sweep();
}

void OutgoingDrag::EndTransfer(Transfer& transfer, bool timedOut) {
  if (!transfer.inPieces) Reply(transfer, None);  // never answered: refused
  transfer.ended = true;
  if (transfer.inPieces) {
    const unsigned long mark = WmXConnection::Mark();
    Select(transfer.requestor);
    WmXConnection::FailedSince(mark);  // a requestor gone meanwhile
  }
  if (timedOut && m_dropSent) m_listFailed = true;
}

void OutgoingDrag::Sweep() {
  m_transfers.erase(std::remove_if(m_transfers.begin(), m_transfers.end(),
                                   [](const std::unique_ptr<Transfer>& t) { return t->ended; }),
                    m_transfers.end());
  if (m_transfers.empty() && m_serving) {
    m_serving->Invalidate();
    m_serving = nullptr;
  }
}

}  // namespace WmXdnd
