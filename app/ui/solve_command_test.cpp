#include "app/ui/solve_command.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/backend/backend_local_io.h"
#include "app/base/json_text.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/dialogs/settings_dialog.h"
#include "app/ui/header.h"
#include "app/ui/inputs.h"
#include "app/ui/messages.h"
#include "app/ui/shell_testing.h"
#include "app/ui/status_bar.h"
#include "app/ui/widgets.h"
#include "base/process.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// A server on 127.0.0.1 for the stubs below: they add their handlers to
// `server` and call start(). A handler may hold its answer until the loopback
// closes. Declared last in a stub, it closes first: no handler runs once the
// stub's other members are gone.
class Loopback {
 public:
  ~Loopback() {
    {
      std::lock_guard lock(mutex);
      closing_ = true;
    }
    wake.notify_all();
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  void start() {
    server.set_keep_alive_max_count(1);
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
  }
  // Waits until the loopback closes; `lock` holds `mutex`.
  void hold(std::unique_lock<std::mutex>& lock) {
    wake.wait(lock, [this] { return closing_; });
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

  httplib::Server server;
  std::mutex mutex;
  std::condition_variable wake;

 private:
  int port_ = 0;
  std::thread thread_;
  bool closing_ = false;
};

// The remote server on 127.0.0.1: it refuses every key but `key` with 401 and
// answers the problem's results with `final`.
class RemoteStub {
 public:
  RemoteStub(std::string key, std::string final) : key_(std::move(key)), final_(std::move(final)) {
    loop_.server.Post("/v1/scenario", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string sent = req.has_header("X-API-Key") ? req.get_header_value("X-API-Key") : "";
      {
        std::lock_guard lock(loop_.mutex);
        keys_.push_back(sent);
      }
      if (sent != key_) {
        res.status = 401;
        res.set_content(R"({"detail": "key refused"})", "application/json");
        return;
      }
      res.set_content(R"({"id": "j1", "status": "waiting", "message": "Problem is waiting in queue"})",
                      "application/json");
    });
    loop_.server.Post("/v1/results", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(final_, "application/json");
    });
    loop_.start();
  }
  std::string url() const { return loop_.url(); }
  // The key of every submission, in order.
  std::vector<std::string> keys() {
    std::lock_guard lock(loop_.mutex);
    return keys_;
  }

 private:
  std::string key_, final_;
  std::vector<std::string> keys_;
  Loopback loop_;
};

// A remote server that takes the submission of a problem and holds it without
// an answer until it is destroyed.
class HoldingStub {
 public:
  HoldingStub() {
    loop_.server.Post("/v1/scenario", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(loop_.mutex);
      ++held_;
      loop_.hold(lock);
      res.status = 503;
    });
    loop_.start();
  }
  std::string url() const { return loop_.url(); }
  int held() {
    std::lock_guard lock(loop_.mutex);
    return held_;
  }

 private:
  int held_ = 0;
  Loopback loop_;
};

// A remote server whose first job ends with a solution as soon as its cancel is
// asked for, while the answer to that cancel is held back until the stub goes;
// every later job runs for `polls` status requests, then ends with a solution.
class LateCancelStub {
 public:
  explicit LateCancelStub(int polls) : polls_(polls) {
    loop_.server.Post("/v1/scenario", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(loop_.mutex);
      res.set_content(R"({"id": "j)" + std::to_string(++jobs_) + R"(", "status": "waiting", "message": "x"})",
                      "application/json");
    });
    loop_.server.Post("/v1/results", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(loop_.mutex);
      const bool first = req.body.find("\"j1\"") != std::string::npos;
      const bool running = first ? !cancelAsked_ : polls_-- > 0;
      res.set_content(running ? R"({"id": "j", "status": "running", "message": "Problem is running"})"
                              : R"({"id": "j", "status": "solution", "message": "Solution has been found",
                                   "solution": {"format": "carvantaSolution", "status": "solution"}})",
                      "application/json");
    });
    loop_.server.Post("/v1/cancel", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(loop_.mutex);
      cancelAsked_ = true;
      loop_.hold(lock);
      res.status = 204;
    });
    loop_.start();
  }
  std::string url() const { return loop_.url(); }

 private:
  int polls_, jobs_ = 0;
  bool cancelAsked_ = false;
  Loopback loop_;
};

const char* kSolved =
    R"({"id": "j1", "status": "solution", "message": "Solution has been found",
        "solution": {"format": "carvantaSolution", "status": "solution", "results": {"objVal": 12.5}}})";

class SolveTest : public testing::ShellTest {
 public:
  void local(const std::string& script) {
    preference("backend.executable", QStringLiteral(FAKE_STDIO));
    preference("backend.arguments", QString::fromStdString("[\"" + script + "\"]"));
  }
  void remote(const RemoteStub& stub) { remote(stub.url()); }
  void remote(const std::string& url) {
    preference("backend.remote", true);
    preference("backend.url", QString::fromStdString(url));
  }
  void startWithExample() {
    start();
    openExample();
    state().chooseProblem(state().scenario().problems().front().name());
    settle();
  }
  void pressSolve() { QTest::keyClick(keyTarget(), Qt::Key_Return, Qt::ControlModifier); }
  StatusBar& bar() { return *screen().statusBar(); }
  bool greenDot() {
    auto* dot = qobject_cast<StatusDot*>(bar().marker());
    return dot && dot->colour().rgba() == statusColors::solved;
  }
  std::string text(const char* key) { return state().strings().call(key); }
  QLineEdit* keyField() { return apiKeyCard(&window())->findChild<QLineEdit*>(QStringLiteral("apiKeyField")); }
  QString errorText() {
    QWidget* top = dialogHost()->top();
    if (!top) return QString();
    if (auto* label = top->findChild<QLabel*>(QStringLiteral("errorText"))) return label->text();
    auto* view = top->findChild<QPlainTextEdit*>(QStringLiteral("errorText"));  // a long message
    return view ? view->toPlainText() : QString();
  }
};

TEST_F(SolveTest, CtrlReturnShowsTheSpinnerThenTheGreenDot) {
  local("normal");
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return qobject_cast<Spinner*>(bar().marker()) != nullptr; }, 10s));
  EXPECT_TRUE(screen().header()->cancelButton()->isVisible());
  EXPECT_FALSE(screen().header()->solveButton()->isVisible());
  EXPECT_TRUE(screen().header()->fileTools()[2]->isEnabled());  // the file tools stay
  ASSERT_TRUE(testing::spinUntil([&] { return greenDot(); }, 30s)) << state().statusMessage.value_or("");
  EXPECT_EQ(bar().statusLabel()->text().toStdString(), text("ui.status.solution"));
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
  EXPECT_EQ(state().tab, DataTab::solution);
  settle();
  EXPECT_EQ(dialogHost()->depth(), 0);  // a solution needs no dialog
  EXPECT_EQ(currentNote(&window()), nullptr);
}

TEST_F(SolveTest, TheRealBackendSolvesTheExampleFromTheSolveButton) {
  preference("backend.executable", QStringLiteral(REAL_STDIO));
  preference("backend.arguments", QStringLiteral(R"(["--noMatrixCache", "--osmConfig="])"));
  qputenv("CARV_LOG_DIR", QByteArray::fromStdString(folder.path().string()));  // its log in the test's folder
  startWithExample();
  QTest::mouseClick(screen().header()->solveButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus && state().lastStatus; }, 120s));
  qunsetenv("CARV_LOG_DIR");
  settle();
  EXPECT_EQ(state().lastStatus, "solution") << state().statusMessage.value_or("");
  EXPECT_TRUE(greenDot());
  EXPECT_TRUE(bar().objectiveLabel()->isVisible());
  EXPECT_TRUE(bar().objectiveLabel()->text().startsWith(QString::fromStdString(text("ui.sol.objVal") + " ")));
}

// The problem is renamed in the parameters tab while the real backend solves
// it: its solution comes under the new name, and the window shows it.
TEST_F(SolveTest, AProblemRenamedWhileItIsSolvedShowsItsSolution) {
  preference("backend.executable", QStringLiteral(REAL_STDIO));
  preference("backend.arguments", QStringLiteral(R"(["--noMatrixCache", "--osmConfig="])"));
  qputenv("CARV_LOG_DIR", QByteArray::fromStdString(folder.path().string()));
  parts.dataPane = [](AppState& s, FileOps, QWidget* parent) -> QWidget* {
    return new DataPanel(s, DataPanelCallbacks{}, parent);
  };
  startWithExample();
  state().chooseProblem("Delivery tours");  // searches for its five seconds
  settle();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "running"; }, 60s));
  auto* name = window().findChild<TextValueField*>(QStringLiteral("problemName"));
  ASSERT_NE(name, nullptr);
  name->input()->setFocus();
  name->input()->selectAll();
  QTest::keyClicks(name->input(), QStringLiteral("Tours north"));
  ASSERT_TRUE(state().solveStatus) << "the solve ended before the rename";
  EXPECT_EQ(state().problemName, "Tours north");
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 120s));
  qunsetenv("CARV_LOG_DIR");
  settle();
  EXPECT_EQ(state().lastStatus, "solution") << state().statusMessage.value_or("");
  EXPECT_TRUE(state().solution().has_value());
  EXPECT_EQ(state().tab, DataTab::solution);
  EXPECT_TRUE(bar().statusLabel()->text().startsWith(QString::fromStdString(text("ui.status.solution"))))
      << bar().statusLabel()->text().toStdString();
  auto* dot = qobject_cast<StatusDot*>(bar().marker());
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->colour().rgba(), statusColors::stale);  // the rename is an edit after the solve began
}

// The job ends just as the user cancels it, and the server does not confirm the
// cancel in time: the next solve, started meanwhile, is not ended by that cancel.
TEST_F(SolveTest, ALateFailureOfACancelLeavesTheNextSolveRunning) {
  LateCancelStub stub(40);  // the second job runs for about four seconds
  remote(stub.url());
  timings.poll = 100ms;
  timings.cancel = 2s;
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "running"; }, 10s));
  QTest::mouseClick(screen().header()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 10s));
  EXPECT_EQ(state().lastStatus, "solution");
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "running"; }, 10s));
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 20s));
  EXPECT_EQ(state().lastStatus, "solution");
  EXPECT_TRUE(state().hasBackend());
  settle();
  EXPECT_TRUE(greenDot());
  EXPECT_EQ(currentNote(&window()), nullptr);  // no note of a cancelled solve
}

TEST_F(SolveTest, ARefusedKeyOpensTheKeyDialogAndTheNewKeySolves) {
  RemoteStub stub("new-key", kSolved);
  remote(stub);
  storedKey = "old-key";
  startWithExample();
  QTest::mouseClick(screen().header()->solveButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return apiKeyCard(&window()) != nullptr; }, 10s));
  QWidget* card = apiKeyCard(&window());
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("apiKeyQuestion"))->text().toStdString(),
            text("ui.apiKey.invalid"));
  EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("apiKeyMessage"))
                  ->text()
                  .startsWith(QString::fromStdString(text("ui.apiKey.refused"))));
  ASSERT_EQ(keyField()->text(), QStringLiteral("old-key"));  // the refused key, to be corrected
  EXPECT_EQ(keyField()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(keyField()->hasFocus());
  keyField()->selectAll();
  QTest::keyClicks(keyField(), QStringLiteral("  new-key "));
  QTest::keyClick(keyField(), Qt::Key_Return);
  ASSERT_TRUE(testing::spinUntil([&] { return greenDot(); }, 30s)) << state().statusMessage.value_or("");
  EXPECT_EQ(stub.keys(), (std::vector<std::string>{"old-key", "new-key"}));
  EXPECT_EQ(state().backendSettings().apiKey, "new-key");
  EXPECT_EQ(apiKeyCard(&window()), nullptr);
}

TEST_F(SolveTest, ABlankKeyEndsTheCommandWithoutARetry) {
  RemoteStub stub("new-key", kSolved);
  remote(stub);
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return apiKeyCard(&window()) != nullptr; }, 10s));
  EXPECT_EQ(apiKeyCard(&window())->findChild<QLabel*>(QStringLiteral("apiKeyQuestion"))->text().toStdString(),
            text("ui.apiKey.needed"));
  QTest::keyClicks(keyField(), QStringLiteral("   "));
  QTest::mouseClick(apiKeyCard(&window())->findChild<QPushButton*>(QStringLiteral("apiKeyConfirm")), Qt::LeftButton);
  testing::spin(300ms);
  EXPECT_EQ(stub.keys(), std::vector<std::string>{""});
  EXPECT_EQ(dialogHost()->depth(), 0);
  EXPECT_EQ(state().lastStatus, "apiKey");
  EXPECT_TRUE(bar().messageLabel()->isVisible());  // the refusal stays on the status bar
}

TEST_F(SolveTest, ANonSolutionShowsTheErrorDialogWithTheTranslatedMessage) {
  RemoteStub stub("k", R"({"id": "j1", "status": "noSolution", "message": "No solution has been found",
      "solution": {"format": "carvantaSolution", "status": "noSolution"}})");
  remote(stub);
  storedKey = "k";
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return !errorText().isEmpty(); }, 30s));
  EXPECT_EQ(errorText().toStdString(), state().statusMessage.value_or(""));
  EXPECT_TRUE(errorText().startsWith(QString::fromStdString(text("ui.status.noSolution") + ": ")));
  EXPECT_NE(errorText().toStdString(), text("ui.status.noSolution") + ": No solution has been found");  // translated
  auto* dot = qobject_cast<StatusDot*>(bar().marker());
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->colour().rgba(), statusColors::failed);
}

// The backend refuses a large document naming each of its edges: the dialog
// opens with the whole refusal and the window goes on.
TEST_F(SolveTest, ARefusalOfAThousandLinesOpensTheErrorDialogWithItWhole) {
  std::string refusal = "the scenario is not valid";
  for (int i = 0; i < 1000; ++i)
    refusal += "\nnetworks.0.edges." + std::to_string(i) + ".note: Extra inputs are not permitted";
  const std::filesystem::path script = folder.path() / "refusal";
  std::ofstream(script, std::ios::binary)
      << R"({"jsonrpc":"2.0","method":"ready","params":{"version":"fake","protocol":1}})"
      << "\n\x1e"
      << R"({"jsonrpc":"2.0","id":@ID@,"error":{"code":-32602,"message":)" << writeJsonLine(Json(refusal)) << "}}\n";
  preference("backend.executable", QStringLiteral(FAKE_STDIO));
  preference("backend.arguments", QString::fromStdString("[\"replay\", " + writeJsonLine(Json(script.string())) + "]"));
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return !errorText().isEmpty(); }, 30s)) << state().statusMessage.value_or("");
  EXPECT_EQ(errorText().toStdString(), state().statusMessage.value_or(""));
  EXPECT_TRUE(errorText().endsWith(QString::fromStdString(refusal))) << errorText().left(200).toStdString();
  QWidget* card = dialogHost()->top();
  EXPECT_LE(card->width(), 560);
  auto* view = card->findChild<QPlainTextEdit*>(QStringLiteral("errorText"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  EXPECT_EQ(dialogHost()->depth(), 0);
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
}

// A long message is read in the main window's error dialog as wide as the card
// allows, whole when it fits, not in a narrow column that scrolls after a few
// words.
TEST_F(SolveTest, ALongFailureIsShownInAWideReadableDialog) {
  const std::string message =
      "Error: matrix: Something went wrong while getting OSM data: OsmException for server "
      "https://router.example.org/ors/v2/matrix/driving-car: the server could not be reached "
      "(Could not resolve host: router.example.org)";
  startWithExample();
  Task<void> shown = showError(&window(), state().strings(), message);
  settle();
  QWidget* card = dialogHost()->top();
  ASSERT_NE(card, nullptr);
  auto* label = card->findChild<QLabel*>(QStringLiteral("errorText"));
  auto* area = card->findChild<QScrollArea*>();
  ASSERT_TRUE(label && area);
  EXPECT_EQ(errorText().toStdString(), message);
  EXPECT_GE(card->width(), 500);
  EXPECT_LE(card->width(), 560);
  EXPECT_GE(label->width(), 440);
  // The whole text is in view: no scrolling, and its wrapped lines fit the label.
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  EXPECT_LE(label->mapTo(card, QPoint(0, label->height())).y(), card->height());
  QTest::mouseClick(card->findChild<QPushButton*>(), Qt::LeftButton);
  EXPECT_TRUE(testing::spinUntil([&] { return shown.isDone(); }, 5s));
}

TEST_F(SolveTest, ARefusedStartDoesNotTellTheLastOutcomeAgain) {
  local("silent");
  timings.ready = 500ms;
  timings.shutdown = 200ms;
  timings.exit = 200ms;
  startWithExample();
  state().lastStatus = "error";
  state().statusMessage = "an earlier failure";
  state().problemName.reset();  // nothing to solve
  pressSolve();
  settle();
  EXPECT_EQ(dialogHost()->depth(), 0);

  state().chooseProblem(state().scenario().problems().front().name());
  pressSolve();  // starts, and waits for the backend
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus.has_value(); }, 5s));
  pressSolve();  // refused: a solve runs
  settle();
  EXPECT_EQ(dialogHost()->depth(), 0);
  EXPECT_EQ(currentNote(&window()), nullptr);
  state().cancel();
  testing::spin(timings.ready + 300ms);
}

TEST_F(SolveTest, CancellingShowsTheNoteAndNoError) {
  local("silent");  // never ready: the solve waits for the backend
  timings.ready = 500ms;
  timings.shutdown = 200ms;
  timings.exit = 200ms;
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return screen().header()->cancelButton()->isVisible(); }, 10s));
  EXPECT_EQ(screen().header()->cancelButton()->toolTip().toStdString(), text("ui.solvingCancel"));
  QTest::mouseClick(screen().header()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return currentNote(&window()) != nullptr; }, 10s));
  EXPECT_EQ(currentNote(&window())->text().toStdString(), text("ui.solve.cancelled"));
  EXPECT_EQ(dialogHost()->depth(), 0);
  EXPECT_EQ(state().lastStatus, "cancelled");
  testing::spin(timings.ready + 300ms);  // the abandoned start runs out
  EXPECT_EQ(dialogHost()->depth(), 0);   // and shows nothing
}

TEST_F(SolveTest, AFirstAnswerThatComesAfterTheCancelLeavesTheSolveEnded) {
  // The backend holds the solve's first answer back and sends it while it is
  // told to shut down, after the cancel has ended the solve.
  local("late");
  timings.shutdown = 2s;
  timings.exit = 2s;
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "waiting"; }, 20s));
  ASSERT_TRUE(screen().header()->cancelButton()->isVisible());
  QTest::mouseClick(screen().header()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return !state().hasBackend() && state().lastStatus == "cancelled"; }, 10s));
  testing::spin(500ms);  // the held answer arrives and is read
  EXPECT_FALSE(state().solveStatus) << *state().solveStatus;
  EXPECT_FALSE(state().jobId);
  settle();
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
  EXPECT_FALSE(screen().header()->cancelButton()->isVisible());
}

// The job's "running" status comes in the same read as the answer to the solve,
// before the solve has registered for statuses: the status bar still tells that
// the job runs instead of "waiting" until it ends.
TEST_F(SolveTest, ARunningStatusReadWithTheFirstAnswerIsShown) {
  local("eager");
  startWithExample();
  std::vector<std::string> progress;  // the solve's stage at each change
  QObject::connect(&state(), &AppState::changed, &window(), [&] {
    if (state().solveStatus && (progress.empty() || progress.back() != *state().solveStatus))
      progress.push_back(*state().solveStatus);
  });
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "running" || greenDot(); }, 20s));
  if (state().solveStatus == "running") {
    settle();
    EXPECT_EQ(bar().statusLabel()->text().toStdString(), text("ui.status.running"));
  }
  ASSERT_TRUE(testing::spinUntil([&] { return greenDot(); }, 20s)) << state().statusMessage.value_or("");
  EXPECT_EQ(progress, (std::vector<std::string>{"starting", "waiting", "running"}));
  EXPECT_EQ(state().lastStatus, "solution");
}

// The backend answers the solve (its job waits) and ends before the app reads
// on, so that the answer and the end of its output are read together: the solve
// ends with the backend's last words instead of waiting for a job whose status
// nobody will send.
TEST_F(SolveTest, ABackendThatEndsRightAfterTheFirstAnswerEndsTheSolveWithTheError) {
  local("ends");
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "waiting"; }, 20s));
  testing::spin(100ms);             // the request goes out; the answer comes 0.3 s later
  std::this_thread::sleep_for(1s);  // the answer is sent and the backend ends meanwhile
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 10s)) << *state().solveStatus;
  EXPECT_EQ(state().lastStatus, "error");
  ASSERT_TRUE(testing::spinUntil([&] { return !errorText().isEmpty(); }, 5s));
  EXPECT_TRUE(errorText().startsWith(QString::fromStdString(text("ui.status.error") + ": ")));
  EXPECT_TRUE(errorText().contains(QStringLiteral("local solver has stopped"))) << errorText().toStdString();
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
  EXPECT_FALSE(state().jobId);
}

// A backend that writes without a line end is stopped once the line is longer
// than the client reads, instead of filling the app's memory while the solve
// waits: the solve ends with the reason, and nothing of the backend is left.
TEST_F(SolveTest, ABackendThatWritesALineWithoutEndIsStopped) {
  local("flood");
  startWithExample();
  state().setBackendFactory([](const BackendSettings& s, const Timings& t) {
    return BackendPtr(new LocalBackend(s.executable, s.arguments, std::nullopt, t, 1 << 20),
                      [](Backend* b) { b->deleteLater(); });
  });
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return state().solveStatus == "waiting"; }, 20s));
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 10s)) << *state().solveStatus;
  EXPECT_EQ(state().lastStatus, "error");
  ASSERT_TRUE(testing::spinUntil([&] { return !errorText().isEmpty(); }, 5s));
  EXPECT_EQ(errorText().toStdString(), text("ui.status.error") +
                                           ": local solver has stopped\n"
                                           "an output line longer than 1048576 bytes: stopped");
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
  EXPECT_TRUE(testing::spinUntil([&] { return base::descendantsOf(::getpid()).empty(); }, 5s));
}

// A backend that closes its output but keeps running can answer nothing more:
// the solve ends at once with the error of a stopped backend and its last words,
// instead of spinning until the user cancels, and the backend is stopped.
TEST_F(SolveTest, ABackendThatClosesItsOutputButLivesOnEndsTheSolveAndIsStopped) {
  local("mute");
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 10s)) << *state().solveStatus;
  EXPECT_EQ(state().lastStatus, "error");
  ASSERT_TRUE(testing::spinUntil([&] { return !errorText().isEmpty(); }, 5s));
  EXPECT_EQ(errorText().toStdString(), text("ui.status.error") + ": local solver has stopped\nprotocol output closed");
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
  EXPECT_FALSE(state().jobId);
  EXPECT_TRUE(testing::spinUntil([&] { return base::descendantsOf(::getpid()).empty(); }, 5s));
}

// New settings while the remote server holds a submission close the client in
// use: the solve ends at once with that as its error, instead of waiting for an
// answer that nobody reads any more, and the next solve goes to the new server.
TEST_F(SolveTest, NewSettingsDuringASubmissionEndTheSolveAndTheNextGoesToTheNewServer) {
  HoldingStub holding;
  RemoteStub next("", kSolved);
  remote(holding.url());
  parts.showSettings = [](QWidget* context, AppState& s) { (void)showSettings(context, s); };
  startWithExample();
  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return holding.held() == 1; }, 10s));
  QTest::mouseClick(screen().header()->settingsButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return window().findChild<SettingsDialog*>() != nullptr; }, 5s));
  auto* url = window().findChild<SettingsDialog*>()->findChild<TextValueField*>(QStringLiteral("settingsUrl"));
  ASSERT_NE(url, nullptr);
  url->input()->setFocus();
  url->input()->selectAll();
  QTest::keyClicks(url->input(), QString::fromStdString(next.url()));
  QTest::mouseClick(window().findChild<QPushButton*>(QStringLiteral("settingsOk")), Qt::LeftButton);

  ASSERT_TRUE(testing::spinUntil([&] { return !state().solveStatus; }, 10s)) << *state().solveStatus;
  EXPECT_EQ(state().lastStatus, "error");
  ASSERT_TRUE(testing::spinUntil([&] { return !errorText().isEmpty(); }, 5s));
  EXPECT_TRUE(errorText().startsWith(QString::fromStdString(text("ui.status.error") + ": ")))
      << errorText().toStdString();
  EXPECT_TRUE(screen().header()->solveButton()->isVisible());
  QTest::mouseClick(dialogHost()->top()->findChild<QPushButton*>(), Qt::LeftButton);
  settle();

  pressSolve();
  ASSERT_TRUE(testing::spinUntil([&] { return greenDot(); }, 30s)) << state().statusMessage.value_or("");
  EXPECT_EQ(next.keys().size(), 1u);
  EXPECT_EQ(holding.held(), 1);
}

}  // namespace
}  // namespace app
