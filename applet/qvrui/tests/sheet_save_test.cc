// OK and Apply of the sheet: when it asks, what it saves, and the reload request to the
// dispatcher (a loopback listener stands for its client port) or the restart offer.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <thread>

#include "applet_fixture.h"
#include "korvane/applet/qvr_sheet.h"
#include "korvane/applet/reload_request.h"
#include "korvane/applet/service_restart.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;
using testing::Click;
using testing::FakeServiceManager;
using testing::Retype;

// Accepts connections on a loopback port and keeps what each one carried until it closed.
class ReloadListener {
 public:
  // Port 0 lets the system pick a free port, so several listeners can run side by side. The thread
  // starts in the constructor body, when the mutex, the flag and the list it uses already exist.
  ReloadListener() : acceptor_(context_, {asio::ip::address_v4::loopback(), 0}) {
    thread_ = std::thread([this] {
      for (;;) {
        asio::ip::tcp::socket socket(context_);
        std::error_code error;
        // Blocks until someone connects. The loop ends on an accept error or on the first
        // connection after stopping_ is set, and that last connection is not recorded.
        acceptor_.accept(socket, error);
        if (error || stopping_) return;
        std::vector<std::uint8_t> bytes(64);
        // Reads until 64 bytes have come or the peer closes. The close arrives as an error, which
        // is ignored here: a frame of four bytes gives n = 4, and resize drops the other 60.
        const std::size_t n = asio::read(socket, asio::buffer(bytes), error);
        bytes.resize(n);
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(bytes));
      }
    });
  }
  // The order matters: set the flag, connect, then join. The thread is normally blocked in accept
  // and does not see the flag by itself; the connection wakes it, and without that join would wait
  // forever.
  ~ReloadListener() {
    stopping_ = true;
    asio::ip::tcp::socket wake(context_);
    std::error_code error;
    wake.connect(acceptor_.local_endpoint(), error);
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  // Returns a copy made under the lock, so a test can compare it while the thread goes on
  // appending.
  std::vector<std::vector<std::uint8_t>> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  asio::io_context context_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> received_;
  std::thread thread_;
};

// Waits (on the real clock, bounded) until the listener holds n connections.
std::vector<std::vector<std::uint8_t>> WaitFor(ReloadListener& listener, std::size_t n) {
  // At most 500 pauses of 2 ms, so roughly a second. When time runs out the caller gets what is
  // there, and its comparison fails instead of the test hanging.
  for (int i = 0; i < 500 && listener.Received().size() < n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return listener.Received();
}

// Compared with the whole content of one connection, so a longer message or a second frame on the
// same connection would fail the test.
const std::vector<std::uint8_t> kReloadFrame{0x26, 0x80, 0x01, 0x41};

class SheetSaveTest : public AppletTest {
 protected:
  // The tests start with a running service; those about another state overwrite it before they
  // open the sheet.
  SheetSaveTest() { services.services["QVRService"].state = platform::SERVICE_RUNNING; }

  // The new value 95 differs from the 120 found when nothing was saved, so SavedInvokeTimeout
  // tells the two apart. A failed ASSERT leaves this helper but not the lambda that called it.
  void ChangeSomething(CQVRSheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
    Retype(sheet.AdvancedPage(), CPageAdvanced::kInvokeTimeout, "95");
  }
  // Reads the row in the database, not the config object, so a value held just in memory does not
  // pass for a saved one.
  std::int64_t SavedInvokeTimeout() {
    return Scalar("SELECT iCSTAInvokeTimeout FROM QVR WHERE cntBox = 0");
  }

  FakeServiceManager services;
};

TEST_P(SheetSaveTest, OkWithoutChangeClosesQuietly) {
  // Listens on the configured port although no request is expected: a frame sent by mistake would
  // end up in Received().
  ReloadListener listener;
  LoadWith("iQVRListenerPort = " + std::to_string(listener.port()));
  EXPECT_EQ(RunSheet([&](CQVRSheet& sheet) {
              EXPECT_FALSE(SaveScreenshot(sheet, "general").empty());
              Click(sheet, widgets::IDOK);
            }),
            widgets::IDOK);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(listener.Received().empty());
}

// Answers each box and notes whether the sheet was still open under it.
class SheetUnderTheBox final : public widgets::MessageBoxes {
 public:
  int Show(const widgets::MessageBoxRequest&) override {
    // Recorded before the answer is given. It is true when the sheet is visible and has not begun
    // to end, which is the order the test is about.
    openUnderBox.push_back(sheet != nullptr && sheet->isVisible() && !sheet->IsEnding());
    if (sheet != nullptr) screenshot = SaveScreenshot(*sheet, "ok-asks-first");
    return widgets::IDNO;
  }
  CQVRSheet* sheet = nullptr;
  std::vector<bool> openUnderBox;
  std::filesystem::path screenshot;
  // Declared last, so the members Show() writes to are constructed before this object is put in
  // place as the message boxes, and destroyed after it is taken out.
  widgets::Seam<widgets::MessageBoxes>::Scoped scoped{*this};
};

TEST_P(SheetSaveTest, OkAsksOverTheOpenSheetAndClosesAfter) {
  LoadConfig();
  SheetUnderTheBox question;
  EXPECT_EQ(RunSheet([&](CQVRSheet& sheet) {
              // The sheet exists only while RunSheet runs, so the pointer is set in here; Show()
              // copes with null until then.
              question.sheet = &sheet;
              ChangeSomething(sheet);
              Click(sheet, widgets::IDOK);
              EXPECT_TRUE(sheet.IsEnding()) << "closed after the answer";
            }),
            widgets::IDOK);
  // One element means one box, and true means that the sheet was still open under it.
  EXPECT_EQ(question.openUnderBox, std::vector<bool>{true});
  EXPECT_FALSE(question.screenshot.empty());
  EXPECT_EQ(SavedInvokeTimeout(), 120) << "No saves nothing";
}

TEST_P(SheetSaveTest, NoSavesNothingAndTheNextApplyAsksAgain) {
  LoadConfig();
  RunSheet([&](CQVRSheet& sheet) {
    ChangeSomething(sheet);
    // Answers are queued before the click, because the box opens and closes inside Click.
    boxes.Answer(widgets::IDNO);
    Click(sheet, widgets::ID_APPLY_NOW);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{Text(kStrSaveValues)});
    EXPECT_EQ(boxes.boxes()[0].icon, widgets::MessageBoxIcon::Question);
    // After No the change is still pending, so Apply stays enabled and the second click leads to a
    // second question.
    EXPECT_TRUE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());
    boxes.Answer(widgets::IDNO);
    Click(sheet, widgets::ID_APPLY_NOW);
    EXPECT_EQ(boxes.boxes().size(), 2u);
  });
  EXPECT_EQ(SavedInvokeTimeout(), 120);
  EXPECT_TRUE(services.calls.empty());
}

TEST_P(SheetSaveTest, WithoutTheServiceTheAnsweringPortGetsTheFrameElseTheUserIsTold) {
  // A dispatcher started in the foreground has no service status; its port answers.
  struct Case {
    const char* name;
    bool listening;
    std::vector<QString> texts;
  };
  const Case cases[] = {
      {"a dispatcher in the foreground", true, {Text(kStrSaveValues)}},
      {"no dispatcher at all", false, {Text(kStrSaveValues), Text(kStrReloadNotDelivered)}},
  };
  // With the service stopped, no restart is offered in either case: the expected texts hold no
  // such question and no service call is made.
  services.services["QVRService"].state = platform::SERVICE_STOPPED;
  for (const Case& c : cases) {
    auto listener = std::make_unique<ReloadListener>();
    const std::uint16_t port = listener->port();
    // The port is read first and the listener destroyed afterwards, which leaves a port number on
    // which nobody listens any more.
    if (!c.listening) listener.reset();
    LoadWith("iQVRListenerPort = " + std::to_string(port));
    // The boxes add up over the cases. Texts from this index on belong to the present case.
    const std::size_t before = boxes.boxes().size();
    RunSheet([&](CQVRSheet& sheet) {
      ChangeSomething(sheet);
      boxes.Answer(widgets::IDYES);
      Click(sheet, widgets::ID_APPLY_NOW);
      EXPECT_FALSE(sheet.IsEnding());
      if (!c.listening) {
        EXPECT_FALSE(SaveScreenshot(sheet, "reload_not_delivered").empty());
      }
    });
    // The value is saved in both cases; a reload request that reaches nobody does not undo the
    // save.
    EXPECT_EQ(SavedInvokeTimeout(), 95) << c.name;
    std::vector<QString> texts;
    for (std::size_t i = before; i < boxes.boxes().size(); ++i)
      texts.push_back(boxes.boxes()[i].text);
    EXPECT_EQ(texts, c.texts) << c.name;
    if (c.listening) {
      // The listener's thread records the frame on its own time, so the test has to wait for it.
      EXPECT_EQ(WaitFor(*listener, 1), std::vector<std::vector<std::uint8_t>>{kReloadFrame});
    }
    EXPECT_TRUE(services.calls.empty()) << c.name;
    // An undelivered request does not count as an unsaved change, unlike the failed save further
    // down, which leaves 1.
    EXPECT_EQ(widgets::GetSheetResult().bModified, 0) << c.name;
  }
}

TEST_P(SheetSaveTest, YesWithTheServiceRunningSendsTheReloadFrameOnce) {
  // The three listeners outlive both cases, so the counts at the end cover the two runs together.
  ReloadListener own;
  ReloadListener firstNode;
  ReloadListener secondNode;
  struct Case {
    const char* name;
    bool withNodes;
    ReloadListener& target;
  };
  const Case cases[] = {{"own entry only", false, own}, {"first PBX node", true, firstNode}};
  for (const Case& c : cases) {
    LoadWith("iQVRListenerPort = " + std::to_string(own.port()));
    if (c.withNodes) {
      // The node filed first (the lower key) is entry 1.
      configdb::CNodeInfo later;
      configdb::CNodeInfo first;
      // Gives firstNode's entry the key 1 and secondNode's the key 2, each with the port of its
      // own listener.
      for (auto [info, listener] :
           {std::pair{&first, &firstNode}, std::pair{&later, &secondNode}}) {
        info->iVNode = listener == &firstNode ? 1 : 2;
        info->iQVRListenerPort = listener->port();
        config.SetNode(*info);
      }
      // The PC's own entry and the two nodes.
      ASSERT_EQ(config.GetNodes().size(), 3u);
    }
    RunSheet([&](CQVRSheet& sheet) {
      ChangeSomething(sheet);
      boxes.Answer(widgets::IDYES);
      Click(sheet, widgets::IDOK);
    });
    EXPECT_EQ(WaitFor(c.target, 1), std::vector<std::vector<std::uint8_t>>{kReloadFrame}) << c.name;
  }
  // The one frame is from the first case. In the second the request went to the first node, so
  // neither the own entry nor the second node got it.
  EXPECT_EQ(own.Received().size(), 1u);
  EXPECT_TRUE(secondNode.Received().empty());
  EXPECT_EQ(boxes.boxes().size(), 2u) << "the two questions";
}

TEST_P(SheetSaveTest, NothingListeningOffersTheRestart) {
  std::uint16_t closedPort;
  {
    // The inner block ends the listener, so the port is closed again before the configuration
    // names it.
    ReloadListener gone;
    closedPort = gone.port();
  }
  LoadWith("iQVRListenerPort = " + std::to_string(closedPort));
  services.services["QVRService"].dependents = {"QVRWatch"};
  services.services["QVRWatch"].state = platform::SERVICE_RUNNING;
  services.services["QVRWatch"].queriesToStop = 3;

  struct Case {
    const char* name;
    int answer;
    // Compared exactly and in order: the dependent service is stopped before QVRService, and an
    // additional call would fail the case.
    std::vector<std::string> calls;
    std::vector<QString> texts;
  };
  const Case cases[] = {
      {"No", widgets::IDNO, {}, {Text(kStrSaveValues), Text(kStrRestartService)}},
      {"Yes",
       widgets::IDYES,
       {"stop QVRWatch", "stop QVRService", "start QVRService"},
       {Text(kStrSaveValues), Text(kStrRestartService)}},
  };
  for (const Case& c : cases) {
    services.calls.clear();
    const std::size_t before = boxes.boxes().size();
    const std::uint64_t start = clock.SteadyMilliseconds();
    RunSheet([&](CQVRSheet& sheet) {
      ChangeSomething(sheet);
      // The first answer is for the save question, the second for the restart offer that follows
      // when the frame cannot be delivered.
      boxes.Answer(widgets::IDYES);
      boxes.Answer(c.answer);
      Click(sheet, widgets::ID_APPLY_NOW);
    });
    EXPECT_EQ(services.calls, c.calls) << c.name;
    std::vector<QString> texts;
    for (std::size_t i = before; i < boxes.boxes().size(); ++i)
      texts.push_back(boxes.boxes()[i].text);
    EXPECT_EQ(texts, c.texts) << c.name;
    if (c.answer == widgets::IDYES) {
      // Measured on the fixture's clock, and just for Yes, since after No nothing is stopped or
      // started.
      EXPECT_GE(clock.SteadyMilliseconds() - start, 500u) << "the pause before the start";
    }
  }
  EXPECT_EQ(services.services["QVRService"].state, platform::SERVICE_RUNNING);
  const std::vector<std::string> lines = trace.Lines();
  // The trace covers both cases, with one failed contact in each.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "CConfig:    Notify changes: could not contact QVR.\n"),
            2);
}

TEST_P(SheetSaveTest, ADependentThatStaysUpFailsTheRestart) {
  LoadWith("iQVRListenerPort = 1");  // nothing listens there
  services.services["QVRService"].dependents = {"QVRWatch"};
  services.services["QVRWatch"].state = platform::SERVICE_RUNNING;
  services.services["QVRWatch"].queriesToStop = -1;
  const std::uint64_t start = clock.SteadyMilliseconds();
  RunSheet([&](CQVRSheet& sheet) {
    ChangeSomething(sheet);
    boxes.Answer(widgets::IDYES);
    boxes.Answer(widgets::IDYES);
    Click(sheet, widgets::ID_APPLY_NOW);
  });
  // The restart gives up while waiting for the dependent, before it asks QVRService to stop; that
  // is why the service is still running at the end.
  EXPECT_EQ(services.calls, std::vector<std::string>{"stop QVRWatch"});
  EXPECT_EQ(BoxTexts().back(), Text(kStrRestartFailed));
  EXPECT_GT(clock.SteadyMilliseconds() - start, 45000u);
  // The wait has to go past 45000 ms but may overrun it by less than two wait steps.
  EXPECT_LT(clock.SteadyMilliseconds() - start, 45000u + 2 * kMinimumWaitStep.count());
  EXPECT_EQ(services.services["QVRService"].state, platform::SERVICE_RUNNING) << "not touched";
}

TEST_P(SheetSaveTest, AFailedSaveKeepsTheChangesForTheNextTry) {
  LoadConfig();
  // Makes the database itself refuse the update. The configuration is already loaded, so the
  // trigger meets the save made by Apply.
  db.Execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON QVR BEGIN SELECT RAISE(ABORT, 'read-only'); END");
  RunSheet([&](CQVRSheet& sheet) {
    ChangeSomething(sheet);
    boxes.Answer(widgets::IDYES);
    Click(sheet, widgets::ID_APPLY_NOW);
  });
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{Text(kStrSaveValues), Text(kStrSaveFailed)}));
  // The change still counts as unsaved, and no service call follows a save that failed.
  EXPECT_EQ(widgets::GetSheetResult().bModified, 1);
  EXPECT_TRUE(services.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetSaveTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
