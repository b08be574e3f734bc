/*
 * Builds the root widget of the app and ties it to its host. main() creates the state and the
 * root; the root registers handlers for the file and menu channels, makes the home screen and
 * sends the title and help topics, again after each state change that alters them. Files wait for
 * the first frame: showEvent puts an event filter on the window, the filter sets hasWindow_ on the
 * first expose and posts afterFirstFrame_, which asks the host for more paths and opens the first
 * one. Menu calls before that point are dropped.
 */
#include "app/main.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>
#include <QWindow>

#include "app/app_log_io.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/dialogs/about_dialog.h"
#include "app/ui/dialogs/generator_dialog.h"
#include "app/ui/dialogs/help_dialog.h"
#include "app/ui/dialogs/settings_dialog.h"
#include "app/ui/dialogs/table_dialogs.h"
#include "app/ui/file_ops.h"
#include "app/ui/main_screen.h"
#include "app/ui/theme.h"

namespace app {

namespace {

// Channel names are a contract with the host: calls and handlers meet only if both sides use the
// same text.
const std::string kFiles = "carvanta/files";
const std::string kMenu = "carvanta/menu";
const std::string kWindow = "carvanta/window";

// Every "**" and every "- " that starts a line removed.
std::string withoutMarkup(const std::string& body) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size();) {
    // The dash counts only at the start or after a line break of the source text, so "end - three"
    // keeps its dash. A single "*" at the very end compares unequal and is copied.
    if (body.compare(i, 2, "**") == 0) {
      i += 2;
    } else if ((i == 0 || body[i - 1] == '\n') && body.compare(i, 2, "- ") == 0) {
      i += 2;
    } else {
      out += body[i++];
    }
  }
  return out;
}

std::string listText(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) out += (i ? ", " : "") + paths[i];
  return out + "]";
}

// A path of the command line as the document's path: relative to the folder the
// program was started in, which the recent list and later windows do not know.
std::string absolutePath(const std::string& path) {
  if (path.empty()) return path;
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// A value that is no object, a missing key and a member that is no text all give nullopt, so a
// menu call without arguments works like one that names no topic and no query.
std::optional<std::string> textMember(const Json& map, std::string_view key) {
  if (!map.isObject()) return std::nullopt;
  const Json* value = map.asObject().find(key);
  if (!value || !value->isString()) return std::nullopt;
  return value->asString();
}

}  // namespace

namespace {

// The nodes and network tabs' copy, paste and geocoding through the table dialogs.
TableActions tableActions() {
  return {
      .copy = [](QWidget* context, AppState& state,
                 TableKind kind) { copyText(context, state, copyTable(state, kind)); },
      .paste = [](QWidget* context, AppState& state, TableKind kind) { (void)showPasteDialog(context, state, kind); },
      .locateAll = [](QWidget* context, AppState& state) { (void)app::locateAll(context, state); },
  };
}

}  // namespace

AppScreens AppScreens::studio(std::function<void(MainScreenParts&)> adapt) {
  AppScreens screens{
      .home = {},
      .openPath = [](QWidget* context, AppState& state,
                     std::string path) { return FileOps(context, state).openPath(std::move(path)); },
      .theme = [](QWidget& root) { applyTheme(root); },
      .showAbout = [](QWidget* context, AppState& state) { (void)app::showAbout(context, state); },
      .showHelp =
          [](QWidget* context, AppState& state, std::optional<std::string> topic, std::optional<std::string> query) {
            (void)app::showHelp(context, state, std::move(topic), std::move(query));
          },
  };
  // Set last because it copies showHelp and showAbout from the struct. A caller who replaces those
  // members afterwards changes what the host's menu opens, but not what the main screen got here.
  screens.home = [help = screens.showHelp, about = screens.showAbout, adapt = std::move(adapt)](
                     AppState& state, QWidget* parent) -> QWidget* {
    MainScreenParts parts;
    parts.showHelp = help;
    parts.showAbout = about;
    parts.showSettings = [](QWidget* context, AppState& state) { (void)app::showSettings(context, state); };
    parts.dataPane = [](AppState& s, FileOps ops, QWidget* p) -> QWidget* {
      // The panel keeps these callbacks after this call has returned, so each holds its own copy
      // of ops.
      return new DataPanel(s,
                           DataPanelCallbacks{.onSave = [ops] { (void)ops.saveSolution(); },
                                              .onExport = [ops] { (void)ops.exportSolution(); },
                                              .tables = tableActions(),
                                              .solutionTab = {}},
                           p);
    };
    // The main screen's operations get the generator dialog; those that openPath makes above go
    // without it.
    parts.fileOps = [](QWidget* context, AppState& state) {
      FileServices services;
      services.generator = [](QWidget* at, AppState& s) { return showGeneratorDialog(at, s); };
      return FileOps(context, state, std::move(services));
    };
    parts.canGenerate = true;
    // Runs after the parts are filled, so it can replace any of them, and before they move into
    // the screen.
    if (adapt) adapt(parts);
    return new MainScreen(state, std::move(parts), parent);
  };
  return screens;
}

std::string windowTitle(const AppState& state) {
  // The name of an unnamed document comes from the current language, so switching the language can
  // change the title as well.
  std::string title = state.fileName ? *state.fileName : state.strings().call("ui.untitled");
  if (state.unsaved) title += " \u2022";
  return title + " \u2013 Carvanta Studio";
}

Json helpTopicsMessage(const Strings& strings, const HelpBook& book) {
  JsonArray topics;
  for (const HelpTopic& topic : book.topics()) {
    JsonObject entry;
    entry.set("id", topic.id);
    entry.set("title", topic.title);
    entry.set("text", topic.title + " " + topic.keywords + " " + withoutMarkup(topic.body));
    topics.push(entry);
  }
  JsonObject message;
  message.set("menu", strings.call("ui.help.menu"));
  message.set("item", strings.call("ui.help.title"));
  message.set("topics", topics);
  return message;
}

CarvantaApp::CarvantaApp(std::vector<std::string> files, std::unique_ptr<AppState> state, HostBridge& host,
                         AppScreens screens, QWidget* parent)
    : QWidget(parent),
      files_(std::move(files)),
      state_(std::move(state)),
      host_(host),
      screens_(std::move(screens)),
      help_(resourceAssets()) {
  // Other methods and anything but an array are ignored, and entries that are no text are skipped.
  host_.setAppHandler(kFiles, [this](const std::string& method, const Json& arguments) {
    if (method != "open" || !arguments.isArray()) return;
    std::vector<std::string> paths;
    for (const Json& path : arguments.asArray())
      if (path.isString()) paths.push_back(path.asString());
    openFiles(std::move(paths));
  });
  host_.setAppHandler(kMenu,
                      [this](const std::string& method, const Json& arguments) { menuCall_(method, arguments); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without a home function home_ stays null and the layout empty.
  if (screens_.home) {
    home_ = screens_.home(*state_, this);
    layout->addWidget(home_);
  }
  if (screens_.theme) screens_.theme(*this);
  connect(state_.get(), &AppState::changed, this, &CarvantaApp::refresh);
  // The signal reports later changes only; the first title and topics go out through this call.
  refresh();
}

CarvantaApp::~CarvantaApp() {
  // The host may outlive the root: its calls must no longer reach it.
  host_.setAppHandler(kFiles, nullptr);
  host_.setAppHandler(kMenu, nullptr);
  // Left to QWidget, the child would be deleted in the base destructor, which runs after the
  // members and so after state_ is gone.
  delete home_;  // before the state it shows
  home_ = nullptr;
}

void CarvantaApp::refresh() {
  setWindowTitle_(app::windowTitle(*state_));
  sendHelpTopics_();
}

void CarvantaApp::setWindowTitle_(const std::string& title) {
  // lastTitle_ starts without a value, so the first title goes out whatever it is. It is noted
  // before the call: a title that the host refuses is not sent again until another one has come
  // between.
  if (title == lastTitle_) return;
  lastTitle_ = title;
  host_.invoke(kWindow, "title", Json(title));  // a host without the method: the title stays
}

void CarvantaApp::sendHelpTopics_() {
  const std::string language = state_->strings().language();
  if (language == lastHelpLanguage_) return;
  // Noted before loading, so a book that fails to load is not tried again on every state change,
  // only after a switch of language. Since only the last language is kept, en, de, en sends three
  // times.
  lastHelpLanguage_ = language;
  try {
    auto book = help_.load(language);
    host_.invoke(kMenu, "helpTopics", helpTopicsMessage(state_->strings(), *book));
  } catch (const std::exception&) {
    // The host's menu goes without the topics; the help dialog reads them itself.
  }
}

void CarvantaApp::menuCall_(const std::string& method, const Json& arguments) {
  // Early calls are dropped, not kept for later: the dialogs need a window to belong to.
  if (!hasWindow_) return;
  if (method == "about" && screens_.showAbout) {
    screens_.showAbout(home_, *state_);
  } else if (method == "help" && screens_.showHelp) {
    screens_.showHelp(home_, *state_, textMember(arguments, "topic"), textMember(arguments, "query"));
  }
}

void CarvantaApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing the root again after hiding it must not install a second filter or repeat the start.
  if (frameWatched_ || hasWindow_) return;
  // The top-level widget is asked because a child widget need not have a window handle. Without a
  // handle both flags stay false, and the next show tries again.
  if (QWindow* handle = window()->windowHandle()) {
    frameWatched_ = true;
    handle->installEventFilter(this);
  }
}

bool CarvantaApp::eventFilter(QObject* watched, QEvent* event) {
  if (frameWatched_ && event->type() == QEvent::Expose) {
    auto* handle = qobject_cast<QWindow*>(watched);
    // An expose event also comes when the window stops being visible, so the event alone does not
    // prove a frame.
    if (handle && handle->isExposed()) {
      // The expose paints the first frame; the step runs after it, from the loop.
      frameWatched_ = false;
      handle->removeEventFilter(this);
      hasWindow_ = true;
      // The root may be destroyed before the loop gets to this step; the QPointer is then null and
      // nothing runs.
      detail::post([self = QPointer<CarvantaApp>(this)] {
        if (self) self->afterFirstFrame_();
      });
    }
  }
  // The event must still reach the window, which paints in answer to it.
  return QWidget::eventFilter(watched, event);
}

Task<void> CarvantaApp::afterFirstFrame_() {
  // A copy, so that files() keeps naming the command line's files. They stand before the host's
  // paths and win: {a, b} with c from the host opens a.
  std::vector<std::string> paths = files_;
  try {
    Json more = co_await host_.invoke(kFiles, "ready", Json());
    if (more.isArray())
      for (const Json& path : more.asArray())
        if (path.isString()) paths.push_back(path.asString());
  } catch (const std::exception&) {
    // No host answer: only the command line's files.
  }
  co_await openFiles(std::move(paths));
}

Task<void> CarvantaApp::openFiles(std::vector<std::string> paths) {
  if (paths.empty()) co_return;
  // Logged before the window is checked, so paths that come too early leave a trace; they are not
  // opened later. The log shows paths as given, and only the one to open is made absolute.
  appLog("open files " + listText(paths) + (hasWindow_ ? "" : ": no window"));
  if (!hasWindow_ || !screens_.openPath) co_return;
  try {
    co_await screens_.openPath(home_, *state_, absolutePath(paths.front()));
  } catch (const std::exception&) {
    // The file operations report their own failures on the screen.
  }
}

std::unique_ptr<CarvantaApp> main(const std::vector<std::string>& arguments, HostBridge& host, AppScreens screens,
                                  AppSetup setup) {
  // Qt's own number and date texts follow en_US; the app writes numbers in the
  // user's language itself.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  auto state = AppState::create(std::move(setup));
  std::vector<std::string> files;
  // Whatever does not start with "-" counts as a file. The list must therefore not contain the
  // program's own name, and an option cannot take its value as a separate argument.
  for (const std::string& argument : arguments)
    if (!argument.starts_with('-')) files.push_back(argument);
  return std::make_unique<CarvantaApp>(std::move(files), std::move(state), host, std::move(screens));
}

}  // namespace app
