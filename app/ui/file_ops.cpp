/*
 * Opens, saves, imports and exports scenarios and solutions as coroutines that talk to the user
 * through dialogs. The FileOps operations at the end pass a copy of themselves to a static step in
 * FileSteps. Steps that replace the scenario ask about unsaved changes first, then pick a file,
 * read it and hand the result to AppState; saving steps turn state into bytes and share one
 * routine that settles the target path and writes it. File dialogs, the writer, the assets and the
 * generator come through the services, while reading goes directly through QFile. Failures arrive
 * as exceptions and are turned into messages, and after a wait the context widget is tested before
 * anything touches the state again.
 */
#include "app/ui/file_ops.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/app_log_io.h"
#include "app/base/json_text.h"
#include "app/model/solution_export.h"
#include "app/ui/messages.h"

namespace app {

namespace fileGroups {
// The group lives in a function-local static, so it is built on first use and the returned
// reference stays valid until the program ends.
const FileGroup& scenario() {
  static const FileGroup group{"Carvanta", {"crva"}, "com.carvanta.studio.crva"};
  return group;
}
const FileGroup& solution() {
  static const FileGroup group{"Carvanta-Lösung", {"crvs"}, "com.carvanta.studio.crvs"};
  return group;
}
// Upper-case spellings are listed beside the lower-case ones, so the filter names both forms; a
// mixed spelling such as "Tppx" is not among them.
const FileGroup& legacy() {
  static const FileGroup group{
      "Carvanta (alt)",
      {"tppx", "tspx", "clpx", "dlpx", "nwfx", "vrpx", "TPPX", "TSPX", "CLPX", "DLPX", "NWFX", "VRPX"},
      ""};
  return group;
}
const FileGroup& workbook() {
  static const FileGroup group{"Excel", {"xlsx"}, ""};
  return group;
}
}  // namespace fileGroups

namespace {

constexpr const char* kExample = "assets/examples/brandenburg.crva";
constexpr const char* kExampleName = "brandenburg.crva";

// The length test has to come first: with a tail longer than the text, the start iterator would
// lie before the beginning of the text. The casts to unsigned char keep tolower defined for bytes
// above 127.
bool endsWithNoCase(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

// Splits at either kind of slash, so "C:\data\plan.crva" and "/data/plan.crva" both give
// "plan.crva"; a path without a slash comes back unchanged.
std::string lastComponent(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes what follows the last dot: "plan.old.tspx" gives "TSPX". A name without a dot is returned
// whole, in upper case.
std::string upperExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext;
}

// Formats of the generation before the older text files; the converter knows none.
bool isRefusedFormat(const std::string& name) {
  // Compares whole extensions, not prefixes, so "a.tpp" is refused while "a.tppx" passes.
  const std::string ext = upperExtension(name);
  for (const char* old : {"TPP", "TSP", "NWF", "WLP", "VRP", "CLP", "DLP", "STP", "LOP"})
    if (ext == old) return true;
  return false;
}

// The stem for names of files derived from the scenario: "plan.crva" gives "plan". The comparison
// is case-sensitive, so "plan.CRVA" keeps its ending, and without a file name the scenario's id
// serves instead.
std::string baseName(AppState& state) {
  std::string name = state.fileName ? *state.fileName : state.scenario().id();
  static constexpr std::string_view kScenario = ".crva";
  if (name.size() >= kScenario.size() && name.ends_with(kScenario)) name.resize(name.size() - kScenario.size());
  return name;
}

// The named arguments of a text: (name, value) pairs. No braced list, which
// GCC 12 cannot keep across a suspension of a coroutine.
JsonObject arguments() { return JsonObject(); }
// Peels off one pair per call and recurses to the empty overload, so the last pair is set first.
// An odd number of arguments finds no overload and does not compile.
template <class... Rest>
JsonObject arguments(const char* key, std::string value, Rest... rest) {
  JsonObject args = arguments(rest...);
  args.set(key, std::move(value));
  return args;
}

// Copies the text with its explicit length, so embedded zero bytes survive and the result may
// outlive a temporary string.
QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// All bytes of a file; throws with the platform's reason.
QByteArray readAll(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  QByteArray bytes = file.readAll();
  // readAll returns whatever it got and has no failure value of its own, so an empty or short
  // result can only be told from an error by asking the file afterwards.
  if (file.error() != QFileDevice::NoError) throw std::runtime_error(file.errorString().toStdString());
  return bytes;
}

// UTF-8, else Latin-1 (one character per byte), as UTF-8 text.
std::string decodeLegacy(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoder converts when its result is assigned to the QString, so hasError has a meaning
  // only after this line.
  QString text = utf8(bytes);
  // Latin-1 maps each byte to a character, so this fallback cannot fail: a lone byte 0xE4, invalid
  // as UTF-8, becomes "ä".
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  return text.toStdString();
}

// False for a destroyed widget as well as a hidden one; the pointer test must stay in front of the
// call.
bool onScreen(const QPointer<QWidget>& context) { return context && context->isVisible(); }

}  // namespace

// QSaveFile collects the bytes in a temporary file and puts it in place of the target at commit,
// so leaving by an exception before that keeps the old contents.
void writeFileSafely(const std::string& path, const QByteArray& bytes) {
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered, so that a write the disk cuts short (full, or over the size a
  // process may write) is seen here: a buffered one is reported as written in full.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw std::runtime_error(file.errorString().toStdString());
  const qint64 written = file.write(bytes);
  if (written != bytes.size()) {
    // A short write need not set an error, so the message then falls back to the counts, such as
    // "only 4096 of 10000 bytes". write returns -1 on failure, which max turns into 0 for the
    // text.
    const std::string why = file.error() != QFileDevice::NoError
                                ? file.errorString().toStdString()
                                : path + ": only " + std::to_string(std::max<qint64>(written, 0)) + " of " +
                                      std::to_string(bytes.size()) + " bytes could be written";
    file.cancelWriting();
    throw std::runtime_error(why);
  }
  // Only here does the target change; an ignored false would report a file as saved that was never
  // replaced.
  if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
}

// ---- Qt's file dialogs

QString QtFileDialogs::filterOf(const FileGroup& group) {
  // Builds the form Qt parses, patterns separated by spaces inside parentheses: label "Excel" with
  // extension "xlsx" gives "Excel (*.xlsx)".
  QStringList patterns;
  for (const std::string& ext : group.extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext);
  return QString::fromStdString(group.label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

namespace {

// A window-modal dialog of Qt's own; its answer once it closes (none when
// cancelled or destroyed with its window).
Task<std::optional<std::string>> runFileDialog(QWidget* context, QFileDialog::AcceptMode mode, QStringList filters,
                                               QString suggested) {
  // This function is no coroutine: it returns the completer's task at once, and the signal
  // handlers below, which hold copies of the completer, fulfil it later.
  Completer<std::optional<std::string>> answer;
  if (!context) {
    answer.complete(std::nullopt);
    return answer.task();
  }
  // The parent is the top-level window, which open() blocks while the dialog is up and which takes
  // the dialog with it when destroyed.
  auto* dialog = new QFileDialog(context->window());
  dialog->setObjectName(QStringLiteral("fileDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The replace question is asked by the operations, for the name really written.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  // Opening demands a file that exists; saving must also accept a name that does not exist yet.
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setNameFilters(filters);
  if (!suggested.isEmpty()) dialog->selectFile(suggested);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) mutable {
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty())
      answer.complete(std::optional<std::string>(files.front().toStdString()));
    else
      answer.complete(std::nullopt);
  });
  // Covers a dialog that dies without finishing, which would otherwise leave the awaiting
  // coroutine suspended for good. It also fires after a normal close because of WA_DeleteOnClose,
  // so the completer has to tolerate a second completion and keep the first answer.
  QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(std::nullopt); });
  // open() returns immediately, unlike exec(), so no nested event loop runs; the handlers are
  // connected before it.
  dialog->open();
  return answer.task();
}

}  // namespace

// The filters keep the order of the groups, so a caller decides which one is offered first.
Task<std::optional<std::string>> QtFileDialogs::openFile(QWidget* context, std::vector<FileGroup> groups) {
  QStringList filters;
  for (const FileGroup& group : groups) filters << filterOf(group);
  return runFileDialog(context, QFileDialog::AcceptOpen, filters, QString());
}

Task<std::optional<std::string>> QtFileDialogs::saveFile(QWidget* context, FileGroup group, std::string suggested) {
  return runFileDialog(context, QFileDialog::AcceptSave, {filterOf(group)}, QString::fromStdString(suggested));
}

Task<bool> QtFileDialogs::confirmReplace(QWidget* context, const Strings& strings, std::string path) {
  return askConfirmation(context, strings, strings.call("ui.overwrite", arguments("file", path)), "ui.overwrite.yes");
}

// ---- The operations

// The steps of the operations. Each takes its FileOps by value, so that the
// handle outlives the caller's, and checks its context after every wait: the
// context goes before the state it shows.
struct FileSteps {
  // Combines the durations held by the state with the clock from the services, so the clock can be
  // replaced without touching the state.
  static MessageTimings timings(const FileOps& self) {
    const Timings& t = self.state_->timings();
    return MessageTimings{.note = t.note, .busyMinimum = t.busyMinimum, .now = self.services_->now};
  }
  static const Strings& strings(const FileOps& self) { return self.state_->strings(); }

  static Task<void> error(FileOps self, std::string text) {
    co_await showError(self.context_, strings(self), std::move(text));
  }
  // Not a coroutine, so a reference to the handle is enough here; nothing is kept across a wait.
  static void note(const FileOps& self, const std::string& text) { showNote(self.context_, text, timings(self)); }

  // True means the caller may replace the scenario. With nothing unsaved it answers without a
  // dialog; if the context vanished while the question was open, the answer counts as no.
  static Task<bool> discardChanges(FileOps self) {
    if (!self.state_->unsaved) co_return true;
    const bool discard =
        co_await askConfirmation(self.context_, strings(self), strings(self).call("ui.discard"), "ui.discardYes");
    co_return discard && !self.context_.isNull();
  }

  // Parses the text and opens it; a failure shows "ui.error.open".
  static Task<void> openText(FileOps self, QByteArray bytes, std::optional<std::string> name,
                             std::optional<std::string> path) {
    // The message is kept and shown after the handler because C++ forbids co_await inside a catch
    // block; the other steps follow the same pattern.
    std::optional<std::string> failure;
    try {
      Scenario scenario = Scenario::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      self.state_->openScenario(std::move(scenario), std::move(name), std::move(path));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) co_await error(self, strings(self).call("ui.error.open", arguments("msg", *failure)));
  }

  // Returns nothing when the user cancelled, the dialog failed or the context is gone. A failure
  // has already been shown by then, so callers just stop.
  static Task<std::optional<std::string>> chooseFile(FileOps self, std::vector<FileGroup> groups) {
    std::optional<std::string> chosen, failure;
    try {
      chosen = co_await self.services_->dialogs->openFile(self.context_, std::move(groups));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // Tested before the failure is looked at, since an error message needs the context too.
    if (!self.context_) co_return std::nullopt;
    if (failure) {
      co_await error(self, *failure);
      co_return std::nullopt;
    }
    co_return chosen;
  }

  static Task<void> open(FileOps self) {
    const bool discard = co_await discardChanges(self);
    if (!discard) co_return;
    std::vector<FileGroup> groups = {fileGroups::scenario(), fileGroups::legacy()};
    const std::optional<std::string> chosen = co_await chooseFile(self, std::move(groups));
    if (!chosen) co_return;
    // Old files branch off before any reading here, because the import reads, decodes and converts
    // them itself behind a busy dialog.
    if (AppState::isOldFile(*chosen)) co_return co_await import(self, *chosen);
    QByteArray bytes;
    std::optional<std::string> failure;
    try {
      bytes = readAll(*chosen);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) co_return co_await error(self, strings(self).call("ui.error.open", arguments("msg", *failure)));
    co_await openText(self, bytes, lastComponent(*chosen), *chosen);
  }

  // Like open, but for a path already known. A file that cannot be read is also dropped from the
  // recent list and reported as missing, without the platform's reason.
  static Task<void> openPath(FileOps self, std::string path) {
    const bool discard = co_await discardChanges(self);
    if (!discard) co_return;
    if (AppState::isOldFile(path)) co_return co_await import(self, path);
    QByteArray bytes;
    bool unreadable = false;
    try {
      bytes = readAll(path);
    } catch (const std::exception&) {
      unreadable = true;
    }
    if (unreadable) {
      self.state_->removeRecent(path);
      co_return co_await error(self, strings(self).call("ui.recent.missing", arguments("file", path)));
    }
    co_await openText(self, bytes, lastComponent(path), path);
  }

  // Runs as the work of the busy dialog. Exceptions from reading or from the backend are not
  // caught here; they travel through the awaited task to import.
  static Task<std::pair<JsonObject, std::string>> convert(FileOps self, std::string path, std::string name) {
    appLog("import " + name + ": dialog shown");
    const QByteArray bytes = readAll(path);
    const std::string text = decodeLegacy(bytes);
    appLog("import " + name + ": read " + std::to_string(bytes.size()) + " bytes");
    auto converted = co_await self.state_->convertOld(name, text);
    appLog("import " + name + ": converted");
    co_return converted;
  }

  // The text of an import's failure, logged; a backend that gave no answer in
  // time is dropped, so that the next call starts a fresh one.
  static std::string importFailure(const FileOps& self, const std::string& name, const std::exception_ptr& failure) {
    // Rethrowing the stored exception lets the catch clauses sort it by type. The backend clause
    // stands first because the clauses are tried in order, and only it can see the status and the
    // outdated flag.
    try {
      std::rethrow_exception(failure);
    } catch (const BackendException& e) {
      appLog("import " + name + ": error " + e.message());
      if (e.httpStatus() == 504) self.state_->resetBackend(false);
      if (e.outdated()) return strings(self).call("ui.error.outdated");
      return strings(self).call("ui.error.import", arguments("file", name, "msg", e.message()));
    } catch (const std::exception& e) {
      appLog("import " + name + ": error " + e.what());
      return strings(self).call("ui.error.import", arguments("file", name, "msg", e.what()));
    } catch (...) {
      appLog("import " + name + ": error unknown");
      return strings(self).call("ui.error.import", arguments("file", name, "msg", "unknown error"));
    }
  }

  // Does not ask about unsaved changes; open, openPath and importOld do so before they call it.
  static Task<void> import(FileOps self, std::string path) {
    const std::string name = lastComponent(path);
    appLog("import " + name + ": chosen");
    if (isRefusedFormat(name))
      co_return co_await error(
          self, strings(self).call("ui.error.legacy", arguments("file", name, "ext", upperExtension(name))));
    if (!onScreen(self.context_)) co_return;
    // Everything the busy dialog takes is made before the wait: GCC 12 loses
    // lambdas that are temporaries of an awaited expression.
    AppState* state = self.state_;
    using Converted = std::pair<JsonObject, std::string>;
    // Captures copies, and convert takes its parameters by value, so the running conversion
    // depends on neither this lambda nor the frame of import.
    std::function<Task<Converted>()> work = [self, path, name] { return convert(self, path, name); };
    // Cancelling resets the backend instead of merely hiding the dialog. Just the state pointer is
    // captured, as nothing else is needed.
    std::function<void()> cancel = [state] { state->resetBackend(false); };
    Task<std::optional<Converted>> running =
        busy<Converted>(self.context_, strings(self).call("ui.importing", arguments("file", name)), std::move(work),
                        strings(self).call("ui.cancel"), std::move(cancel), timings(self));
    std::optional<Converted> converted;
    std::exception_ptr failure;
    try {
      converted = co_await running;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self.context_) co_return;
    if (!failure && !converted) co_return;  // cancelled: a late answer is dropped
    if (!failure) {
      try {
        // Opening the converted scenario can fail as well; the exception goes the same way as a
        // failed conversion and is logged and shown by the same code.
        self.state_->openImported(std::move(converted->first), std::move(converted->second));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure) co_return co_await error(self, importFailure(self, name, failure));
    appLog("import " + name + ": opened");
    note(self, strings(self).call("ui.imported", arguments("file", name)));
  }

  // Returns the path really written, extension included. Nothing comes back when the user
  // cancelled or declined to replace a file, when the context is gone, or when a failure was
  // already shown, so callers need no error handling of their own.
  static Task<std::optional<std::string>> writeBytes(FileOps self, QByteArray bytes, std::string suggested,
                                                     FileGroup group, std::optional<std::string> path) {
    std::optional<std::string> target, failure;
    if (path) {
      // The first extension of the group is the one written, so its position in the list matters.
      // When the path comes out unchanged, the file is overwritten without a question.
      target = FileOps::withExtension(*path, group.extensions.front());
      // The extension may turn the open file's path into another one (plan.CRVA
      // into plan.crva): a file already there is not the one the user opened.
      if (*target != *path && QFileInfo::exists(QString::fromStdString(*target))) {
        const bool replace = co_await self.services_->dialogs->confirmReplace(self.context_, strings(self), *target);
        if (!replace || !self.context_) co_return std::nullopt;
      }
    } else {
      std::optional<std::string> chosen;
      try {
        chosen = co_await self.services_->dialogs->saveFile(self.context_, group, suggested);
      } catch (const std::exception& e) {
        failure = e.what();
      }
      if (!self.context_) co_return std::nullopt;
      // A failed dialog skips the naming and the writing and falls through to the common error
      // message at the end.
      if (!failure) {
        if (!chosen) co_return std::nullopt;
        target = FileOps::withExtension(*chosen, group.extensions.front());
        // Asked here, for the name the extension gives, not by the dialog for the typed one.
        if (QFileInfo::exists(QString::fromStdString(*target))) {
          const bool replace = co_await self.services_->dialogs->confirmReplace(self.context_, strings(self), *target);
          if (!replace || !self.context_) co_return std::nullopt;
        }
      }
    }
    if (!failure) {
      try {
        // The writer has to report trouble by throwing a std::exception; a plain return counts as
        // success.
        self.services_->writer(*target, bytes);
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
    // Reached with a target that is set and written: the paths that leave it empty have either
    // returned or recorded a failure.
    if (!failure) co_return target;
    co_await error(self, *failure);
    co_return std::nullopt;
  }

  static Task<void> save(FileOps self, bool saveAs) {
    AppState& state = *self.state_;
    // An empty target makes writeBytes ask for a name. That happens for "save as" and for a
    // scenario that has no file path yet.
    std::optional<std::string> target = saveAs ? std::nullopt : state.filePath;
    const std::optional<std::string> written = co_await writeBytes(
        self, bytesOf(state.scenario().toText()), FileOps::scenarioName(state), fileGroups::scenario(), target);
    if (!written || !self.context_) co_return;
    // The state learns the new name and path only after the write succeeded. The next line
    // dereferences fileName, so it relies on saved() setting it.
    state.saved(lastComponent(*written), *written);
    note(self, strings(self).call("ui.saved", arguments("file", *state.fileName)));
  }

  static Task<void> saveSolution(FileOps self) {
    // Without a solution the step ends silently, before any dialog appears.
    const std::optional<SolutionState> solution = self.state_->solution();
    if (!solution) co_return;
    const std::optional<std::string> written =
        co_await writeBytes(self, bytesOf(writeJson(Json(solution->solution)) + "\n"),
                            FileOps::solutionName(*self.state_), fileGroups::solution(), std::nullopt);
    if (written && self.context_)
      note(self, strings(self).call("ui.saved", arguments("file", lastComponent(*written))));
  }

  static Task<void> exportSolution(FileOps self) {
    if (!self.state_->solution()) co_return;
    QByteArray bytes;
    std::optional<std::string> failure;
    // The workbook is built before a name is asked for, so a failure to build it shows up without
    // the user first choosing a file.
    try {
      bytes = bytesOf(solutionXlsx(*self.state_));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) co_return co_await error(self, *failure);
    const std::optional<std::string> written =
        co_await writeBytes(self, bytes, FileOps::workbookName(*self.state_), fileGroups::workbook(), std::nullopt);
    if (written && self.context_)
      note(self, strings(self).call("ui.saved", arguments("file", lastComponent(*written))));
  }

  static Task<void> openExample(FileOps self) {
    const bool discard = co_await discardChanges(self);
    if (!discard) co_return;
    const std::optional<std::string> text = self.services_->assets(kExample);
    if (!text) co_return co_await error(self, strings(self).call("ui.error.open", arguments("msg", kExample)));
    // Passes a name but no path, since the text comes from the assets and not from a file the user
    // chose.
    co_await openText(self, bytesOf(*text), std::string(kExampleName), std::nullopt);
  }

  static Task<void> importOld(FileOps self) {
    const bool discard = co_await discardChanges(self);
    if (!discard) co_return;
    std::vector<FileGroup> groups = {fileGroups::legacy()};
    const std::optional<std::string> chosen = co_await chooseFile(self, std::move(groups));
    if (chosen) co_await import(self, *chosen);
  }

  static Task<void> newScenario(FileOps self) {
    const bool discard = co_await discardChanges(self);
    if (!discard) co_return;
    self.state_->openScenario(Scenario::empty());
  }

  static Task<void> generateProblem(FileOps self) {
    const bool discard = co_await discardChanges(self);
    if (!discard) co_return;
    // The generator is optional: an unset one ends the step quietly, as does a context that is
    // hidden or gone.
    if (!onScreen(self.context_) || !self.services_->generator) co_return;
    std::optional<Scenario> generated;
    std::optional<std::string> failure;
    try {
      generated = co_await self.services_->generator(self.context_, *self.state_);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!self.context_) co_return;
    if (failure) co_return co_await error(self, *failure);
    // No result and no failure leaves the current scenario as it is.
    if (generated) self.state_->openGenerated(std::move(*generated));
  }
};

// The services are shared and constant, so the copies of the handle made for each step stay cheap
// and see the same services. The state is held by plain pointer and must outlive the operations
// that use it.
FileOps::FileOps(QWidget* context, AppState& state, FileServices services)
    : context_(context), state_(&state), services_(std::make_shared<const FileServices>(std::move(services))) {}

Task<void> FileOps::open() const { return FileSteps::open(*this); }
Task<void> FileOps::openPath(std::string path) const { return FileSteps::openPath(*this, std::move(path)); }
Task<void> FileOps::save(bool saveAs) const { return FileSteps::save(*this, saveAs); }
Task<void> FileOps::saveSolution() const { return FileSteps::saveSolution(*this); }
Task<void> FileOps::exportSolution() const { return FileSteps::exportSolution(*this); }
Task<void> FileOps::openExample() const { return FileSteps::openExample(*this); }
Task<void> FileOps::importOld() const { return FileSteps::importOld(*this); }
Task<void> FileOps::newScenario() const { return FileSteps::newScenario(*this); }
Task<void> FileOps::generateProblem() const { return FileSteps::generateProblem(*this); }

// Strips the extension repeatedly and in any case, then adds it once: "plan.CRVA" and
// "plan.crva.crva" both give "plan.crva". A different ending stays, so "plan.xlsx" becomes
// "plan.xlsx.crva".
std::string FileOps::withExtension(std::string path, std::string_view extension) {
  const std::string tail = "." + std::string(extension);
  while (endsWithNoCase(path, tail)) path.resize(path.size() - tail.size());
  return path + tail;
}

std::string FileOps::scenarioName(AppState& state) {
  // The conditional binds more loosely than the plus, so ".crva" is added to the id only; an
  // existing file name is returned as it is.
  return state.fileName ? *state.fileName : state.scenario().id() + ".crva";
}

std::string FileOps::solutionName(AppState& state) { return baseName(state) + ".crvs"; }

// Adds the problem name to the stem: "plan.crva" with problem " A/B " gives "plan - A-B.xlsx".
// Only the problem name has its characters replaced, not the stem.
std::string FileOps::workbookName(AppState& state) {
  std::string part = state.problemName.value_or("");
  for (char& c : part)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  const auto first = part.find_first_not_of(" \t\r\n");
  // A name of nothing but blanks becomes empty here, which drops the " - " part on the next line;
  // without the test, substr would be called with npos and throw.
  part = first == std::string::npos ? std::string() : part.substr(first, part.find_last_not_of(" \t\r\n") - first + 1);
  return part.empty() ? baseName(state) + ".xlsx" : baseName(state) + " - " + part + ".xlsx";
}

}  // namespace app
