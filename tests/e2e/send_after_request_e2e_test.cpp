// SEND clicked right after REQUEST in the editor's X window, by real clicks
// through the X server: in every order the clicks can come in (both in one
// batch of events, while the request still waits for the Varno's late
// answer, just after that answer left), the SEND reaches the Varno after the
// request's answer, and the header ends saying that the sound was sent.
#include "tests/e2e/x_server.h"

namespace e2e {
namespace {

constexpr int kLateAnswerMs = 1000;

int IndexOf(const std::vector<Record>& records, const std::string& direction, const std::string& kind) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].direction == direction && records[i].kind == kind) return static_cast<int>(i);
  return -1;
}

class SendAfterRequest : public EditorEndToEnd {
 protected:
  void SetUp() override {
    if (!m_x.Open()) GTEST_SKIP() << "no X display with input through the server";
    EditorEndToEnd::SetUp();
  }
  XServer m_x;
};

TEST_F(SendAfterRequest, SendClickedAtAnyMomentOfARequestReachesTheVarnoAfterItsAnswer) {
  Simulator sim(m_dir);
  Host host(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
  ASSERT_NO_FATAL_FAILURE(OpenOnPorts(host, sim));
  const unsigned long window = host.EditorWindow();
  ASSERT_NE(window, 0u) << host.OpenLine();
  EXPECT_EQ(host.WaitForText(kStatusLine, {"Plug-in is ready to go!"}), "Plug-in is ready to go!");

  // When SEND is clicked: before the editor handles the REQUEST click, once
  // the Varno holds the request (its answer comes late), or once the answer
  // has left the Varno.
  enum class When { SameBatch, RequestWaiting, AnswerLeft };
  const struct {
    const char* what;
    When when;
    bool late;
  } kCases[] = {
      {"SEND in the same batch of events as REQUEST", When::SameBatch, false},
      {"SEND while the request waits for a late answer", When::RequestWaiting, true},
      {"SEND just after the answer left the Varno", When::AnswerLeft, false},
      {"SEND just after a late answer left the Varno", When::AnswerLeft, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(sim.Command(c.late ? "answer late " + std::to_string(kLateAnswerMs) : "answer now").back(),
              "ok");
    sim.Command("records clear");

    m_x.Click(window, kRequestKey.x, kRequestKey.y);
    if (c.when == When::SameBatch) m_x.Click(window, kSendKey.x, kSendKey.y);
    EXPECT_EQ(host.Command("sync"), "synced");
    const auto request = sim.WaitFor([&](const std::vector<Record>& r) {
      return IndexOf(r, c.when == When::AnswerLeft ? "out" : "in",
                     c.when == When::AnswerLeft ? "sound-dump" : "edit-buffer-request") >= 0;
    });
    ASSERT_GE(IndexOf(request, "in", "edit-buffer-request"), 0) << "REQUEST sent nothing";
    if (c.when != When::SameBatch) {
      m_x.Click(window, kSendKey.x, kSendKey.y);
      EXPECT_EQ(host.Command("sync"), "synced");
    }

    // The one SEND click reaches the Varno, after the request's answer.
    const auto records = sim.WaitFor([](const std::vector<Record>& r) {
      return IndexOf(r, "in", "sound-dump") >= 0 && IndexOf(r, "out", "sound-dump") >= 0;
    });
    const int answer = IndexOf(records, "out", "sound-dump"), sent = IndexOf(records, "in", "sound-dump");
    ASSERT_GE(answer, 0) << "the request was not answered";
    ASSERT_GE(sent, 0) << "the SEND click was lost";
    EXPECT_LT(answer, sent);
    EXPECT_EQ(records[static_cast<size_t>(sent)].outcome, "applied");
    EXPECT_EQ(host.WaitForText(kValueLine, {"Sound sent to the Varno"}), "Sound sent to the Varno");
  }
  EXPECT_EQ(host.Quit(), 0);
}

}  // namespace
}  // namespace e2e
