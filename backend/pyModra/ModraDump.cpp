// Dump and load of a session: its 33 stored values as a versioned JSON text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "base/paths.h"
#include "pyModra/Modra.h"

namespace pyModra {

namespace {

using base::Json;

// load compares this text and the version before it looks at any value, so JSON of another kind is
// refused early. A change in the order or meaning of the values needs a new version number: load
// finds them by position and could not tell two layouts of the same length apart.
constexpr const char* kFormat = "pyModra session dump";
constexpr int kVersion = 1;
// Counts the entries of the value list, the empty slot at index 26 included. dump writes the list
// in a fixed order and load reads it by index, so one more value means a change in dump, in load
// and here.
constexpr std::size_t kValueCount = 33;
// 1024 * 1024 * 1024 = 1073741824 bytes, or 1 GiB. A file of exactly this size still passes, and
// the check comes before the buffer is allocated.
constexpr std::size_t kMaxDumpBytes = 1024u * 1024 * 1024;
// load throws this one text for every standard exception inside it; the reason carried by a
// BadDump does not reach the caller.
const char* const kLoadFailure =
    "No ModraServer object exists. Please send your problem to a ModraServer before other actions.";

// A stored value that is not what the format holds there.
class BadDump : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No value becomes JSON null while an empty text stays "", so textOrNone can tell the two apart on
// the way back.
Json optionalText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The kind is stored beside the values because readSet chooses the setValues call by it.
Json setJson(const ModraSet& set) {
  return Json{{"name", set.name()}, {"rank", set.rank()}, {"type", set.type()}, {"values", set.valueList()}};
}

Json parameterJson(const ModraParameter& p) {
  Json sets = Json::array();
  for (const auto& s : p.setList()) sets.push_back(setJson(*s));
  Json out{{"name", p.name()}, {"sets", sets}, {"isMap", p.isMap()}};
  // Map entries are stored as pairs, since member names of a JSON object are texts and the key 1
  // would come back as "1". The entries {1, 5} and {3, 7} become [[1, 5], [3, 7]], in their order.
  if (p.isMap()) {
    Json map = Json::array();
    for (const auto& [key, value] : p.mapValues()) map.push_back(Json::array({key, value}));
    out["map"] = map;
  } else {
    out["values"] = p.values();
  }
  // null stands for "no default"; readParameter turns it back into an empty optional.
  out["default"] = p.defaultValue() ? *p.defaultValue() : Json(nullptr);
  return out;
}

// --- checked reading ------------------------------------------------------------------

const Json& member(const Json& object, const char* name) {
  // The returned reference points into the object passed in, which must therefore outlive it. load
  // keeps the whole document in a local variable for this reason.
  if (!object.is_object() || !object.contains(name)) throw BadDump(std::string("no member ") + name);
  return object.at(name);
}

std::string text(const Json& v) {
  if (!v.is_string()) throw BadDump("a text is expected");
  return v.get<std::string>();
}

std::optional<std::string> textOrNone(const Json& v) {
  if (v.is_null()) return std::nullopt;
  return text(v);
}

int integer(const Json& v) {
  if (!v.is_number_integer()) throw BadDump("an integer is expected");
  return v.get<int>();
}

double number(const Json& v) {
  // Whole numbers pass as well, unlike in integer, which takes nothing else. Times go through here
  // because 1 and 0.01 are both possible.
  if (!v.is_number()) throw BadDump("a number is expected");
  return v.get<double>();
}

bool truth(const Json& v) {
  if (!v.is_boolean()) throw BadDump("a truth value is expected");
  return v.get<bool>();
}

const Json& list(const Json& v) {
  if (!v.is_array()) throw BadDump("a list is expected");
  return v;
}

ModraSetPtr readSet(const Json& v) {
  auto set = std::make_shared<ModraSet>(text(member(v, "name")), integer(member(v, "rank")));
  const Json& values = list(member(v, "values"));
  const int type = integer(member(v, "type"));
  // The number of values has to fit the kind: a range with no values matches no branch and ends as
  // an unknown kind, before setValues can see it.
  if (type == ModraSet::RANGE && values.size() == 2) {
    set->setValues(values[0], values[1]);
  } else if (type == ModraSet::STEP_RANGE && values.size() == 3) {
    set->setValues(values[0], values[1], values[2]);
  } else if (type == ModraSet::ENUMERATION || type == ModraSet::TUPLE_SET) {
    set->setValues(values);
  } else {
    throw BadDump("a set of an unknown kind");
  }
  // setValues is not told the stored kind but settles it from what it gets. If the result differs
  // from the stored kind, the dump contradicts itself and is refused.
  if (set->type() != type) throw BadDump("a set changed its kind");
  return set;
}

ModraParameterPtr readParameter(const Json& v) {
  std::vector<ModraSetPtr> sets;
  // The index sets are built anew for this parameter, so they are objects of their own and not
  // those in the session's set list, even under the same name.
  for (const Json& s : list(member(v, "sets"))) sets.push_back(readSet(s));
  auto p = std::make_shared<ModraParameter>(text(member(v, "name")), sets);
  std::optional<Json> defaultValue;
  if (!member(v, "default").is_null()) defaultValue = member(v, "default");
  if (truth(member(v, "isMap"))) {
    ModraMap map;
    for (const Json& entry : list(member(v, "map"))) {
      if (!entry.is_array() || entry.size() != 2) throw BadDump("a map entry is no pair");
      map.emplace_back(entry[0], entry[1]);
    }
    p->setValues(map, defaultValue);
  } else {
    const Json& values = list(member(v, "values"));
    // A parameter without index sets is a scalar. Its single value is stored in a list, [2.5] for
    // 2.5, and is handed over as the value itself, not as the list.
    if (sets.empty()) {
      if (values.size() != 1) throw BadDump("a scalar parameter holds no single value");
      p->setValues(values[0]);
    } else {
      p->setValues(values);
    }
  }
  return p;
}

// The messages come back from their text, as read; the restored object names no file.
std::shared_ptr<ModraMessages> readMessages(const Json& v) {
  // null means that the session had no messages object, which differs from one with an empty text.
  if (v.is_null()) return nullptr;
  auto messages = std::make_shared<ModraMessages>();
  messages->readModraMessages(text(member(v, "text")));
  return messages;
}

std::shared_ptr<ModraSolutions> readSolutions(const Json& v) {
  if (v.is_null()) return nullptr;
  const std::string content = text(member(v, "content"));
  // The file name is checked even when it goes unused. It counts only for empty content, where the
  // object is made from the name alone; otherwise the solution is read from the stored content.
  const std::optional<std::string> file = textOrNone(member(v, "solFile"));
  if (content.empty()) return std::make_shared<ModraSolutions>(file);
  auto solutions = std::make_shared<ModraSolutions>();
  solutions->readSolution(content);
  return solutions;
}

// The dump file's text: a regular file only (no link), of bounded size.
std::string readDumpFile(const std::string& path) {
  // O_NOFOLLOW makes the open fail if the last part of the path is a link. O_NONBLOCK keeps it
  // from waiting on a pipe that has no writer; the check for a regular file then refuses the pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw BadDump(std::strerror(errno));
  // Closes the descriptor on each way out, the throws below included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // fstat asks about the opened descriptor, not the path, so type and size belong to the file that
  // is then read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw BadDump("no regular file");
  if (static_cast<std::size_t>(st.st_size) > kMaxDumpBytes) throw BadDump("too large");
  std::string content(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  // read may deliver less than was asked for, so the loop goes on from done. A signal only repeats
  // the call; an end of file before the measured size, as when the file shrinks meanwhile, counts
  // as a failure.
  while (done < content.size()) {
    const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw BadDump("cannot be read");
    done += static_cast<std::size_t>(n);
  }
  return content;
}

}  // namespace

// Only the file-name part counts: /m/tpp.modra gives tpp.modra.dump in the private folder. Another
// session on the same model thus finds the dump without being told a name.
std::string Modra::defaultDumpName() const {
  const std::size_t sep = modraFile_.find_last_of('/');
  const std::string name = sep == std::string::npos ? modraFile_ : modraFile_.substr(sep + 1);
  return (base::privateDir() / (name + ".dump")).string();
}

// Collects the nested lists first, then places all values by position. Any standard exception on
// the way, from building the name to writing the file, is printed and leaves as a ModraException
// with the same text.
void Modra::dump(const std::optional<std::string>& name) {
  try {
    const std::string target = name ? *name : defaultDumpName();
    Json sets = Json::array();
    for (const auto& s : setList_) sets.push_back(setJson(*s));
    Json params = Json::array();
    for (const auto& p : parameterList_) params.push_back(parameterJson(*p));
    Json options = Json::array();
    for (const auto& [pos, option] : optionsList_) options.push_back(Json::array({pos, option}));
    const Json status = status_ ? Json{{"text", status_->text()}} : Json(nullptr);
    const Json solutions =
        solutions_ ? Json{{"solFile", optionalText(solutions_->solFile())}, {"content", solutions_->solFileContent()}}
                   : Json(nullptr);
    // Value 27, the handle of a running program, is never stored.
    const Json values = Json::array({compatibility_,
                                     baseName_,
                                     sets,
                                     params,
                                     options,
                                     status,
                                     isXlsData_,
                                     xlsDataFile_,
                                     solutions,
                                     solutionString_,
                                     remoteMode_,
                                     remoteStatus_,
                                     remoteStatusMessage_,
                                     jobId_,
                                     instStr_,
                                     solver_,
                                     modraUrl_,
                                     modraGridSchedulerUrl_,
                                     serverMode_,
                                     runMode_,
                                     modraServerRunning_,
                                     maxModraServerTries_,
                                     maxModraServerQueuingTime_,
                                     optionalText(modraDataFile_),
                                     optionalText(modraMsgFile_),
                                     optionalText(modraSolFile_),
                                     nullptr,
                                     refreshTime_,
                                     printOutput_,
                                     isCleaned_,
                                     debug_,
                                     modraFile_,
                                     outputLeadString_});
    const Json document{{"format", kFormat}, {"version", kVersion}, {"values", values}};
    base::writeFileAtomic(target, document.dump(1) + "\n");
  } catch (const std::exception& e) {
    std::cout << "Internal error, cannot write dump: " << e.what() << std::endl;
    throw ModraException(std::string("Internal error, cannot write dump: ") + e.what());
  }
}

// Works in three steps: read and check into locals, remove the file, then assign the fields. A new
// value belongs in the first step with its check, or a bad dump could leave the session half
// changed.
void Modra::load(const std::optional<std::string>& name) {
  try {
    const std::string source = name ? *name : defaultDumpName();
    const Json document = base::parseJson(readDumpFile(source));
    if (text(member(document, "format")) != kFormat || integer(member(document, "version")) != kVersion) {
      throw BadDump("another format or version");
    }
    const Json& v = list(member(document, "values"));
    // Checked before any index is used, so the accesses from v[0] to v[32] stay inside the list.
    if (v.size() != kValueCount) throw BadDump("not 33 values");

    // Everything is read and checked into new values first; only then do the
    // session's fields change.
    const int compatibility = integer(v[0]);
    const std::string baseName = text(v[1]);
    std::vector<ModraSetPtr> sets;
    for (const Json& s : list(v[2])) sets.push_back(readSet(s));
    std::vector<ModraParameterPtr> params;
    for (const Json& p : list(v[3])) params.push_back(readParameter(p));
    OptionList options;
    for (const Json& o : list(v[4])) {
      if (!o.is_array() || o.size() != 2) throw BadDump("an option is no pair");
      options.emplace_back(integer(o[0]), text(o[1]));
    }
    auto status = readMessages(v[5]);
    const bool isXlsData = truth(v[6]);
    const std::string xlsDataFile = text(v[7]);
    auto solutions = readSolutions(v[8]);
    const std::string solutionString = text(v[9]);
    const bool remoteMode = truth(v[10]);
    const int remoteStatus = integer(v[11]);
    const std::string remoteStatusMessage = text(v[12]);
    const std::string jobId = text(v[13]);
    const std::string instStr = text(v[14]);
    const std::string solver = text(v[15]);
    const std::string modraUrl = text(v[16]);
    const std::string gridUrl = text(v[17]);
    const int serverMode = integer(v[18]);
    if (serverMode != MODRA_GRID && serverMode != STANDALONE_SERVER && serverMode != SERVER_UNKNOWN) {
      throw BadDump("an unknown server mode");
    }
    // Starts from the session's present proxies, which stay when the dump names no server. A
    // standalone server needs one new proxy, a grid also one for its scheduler; both take the call
    // settings of this session, as the dump holds none.
    std::shared_ptr<XmlRpcProxy> server = modraServer_;
    std::shared_ptr<XmlRpcProxy> scheduler = modraGridScheduler_;
    if ((serverMode == STANDALONE_SERVER || serverMode == MODRA_GRID) && !modraUrl.empty()) {
      server = std::make_shared<XmlRpcProxy>(modraUrl, callSettings_);
    }
    if (serverMode == MODRA_GRID && !gridUrl.empty()) scheduler = std::make_shared<XmlRpcProxy>(gridUrl, callSettings_);
    const int runMode = integer(v[19]);
    // A throwaway object lends its setRunMode check: a number such as 29 throws here, before the
    // session has changed.
    ModraArgs probe;
    probe.setRunMode(runMode);
    const bool serverRunning = truth(v[20]);
    const int maxTries = integer(v[21]);
    const double maxQueuingTime = number(v[22]);
    const auto dataFile = textOrNone(v[23]);
    const auto msgFile = textOrNone(v[24]);
    const auto solFile = textOrNone(v[25]);
    // Index 26 is skipped on purpose: it is the slot that dump fills with null.
    const double refreshTime = number(v[27]);
    const bool printOutput = truth(v[28]);
    const bool isCleaned = truth(v[29]);
    const bool debug = truth(v[30]);
    const std::string modraFile = text(v[31]);
    const std::string leadString = text(v[32]);
    // The elements of the first solution can be attached only when the dump
    // holds that solution (the count comes from the file, the list from its body).
    const bool withElements = solutions && solutions->nrOfSolutions() > 0 && !solutions->solutions().empty();

    std::error_code ec;
    // A dump can be taken over once. remove returns false without an error when the file is
    // already gone, so a session that comes second gives up too, still with its own fields.
    if (!std::filesystem::remove(source, ec) || ec) throw BadDump("the dump file cannot be removed");

    compatibility_ = compatibility;
    baseName_ = baseName;
    setList_ = std::move(sets);
    parameterList_ = std::move(params);
    // Runs over the fields because the locals have been moved from. The name look-up and the lists
    // then share the same objects.
    for (const auto& s : setList_) setModelAttr(s->name(), s);
    for (const auto& p : parameterList_) setModelAttr(p->name(), p);
    optionsList_ = std::move(options);
    status_ = std::move(status);
    isXlsData_ = isXlsData;
    xlsDataFile_ = xlsDataFile;
    // The spreadsheet data are made again from the loaded description when a
    // solution is written: one this session had bound names another workbook.
    xlsData_.reset();
    // This move empties the local pointer, which is why withElements was worked out beforehand.
    solutions_ = std::move(solutions);
    // From here on the results are those of the dump: the report and the
    // elements reachable by name follow them, so that an export or a look-up
    // never shows what an earlier run of this session left behind.
    solReport_ = solutions_ ? std::make_shared<ModraSolutionReport>(solutions_) : nullptr;
    // Both calls come after solutions_ is set, so that they work on the loaded solution and not on
    // the one it replaced.
    if (withElements) {
      conByName();
      varByName();
    }
    solutionString_ = solutionString;
    remoteMode_ = remoteMode;
    remoteStatus_ = remoteStatus;
    remoteStatusMessage_ = remoteStatusMessage;
    jobId_ = jobId;
    instStr_ = instStr;
    solver_ = solver;
    modraUrl_ = modraUrl;
    modraGridSchedulerUrl_ = gridUrl;
    serverMode_ = serverMode;
    modraServer_ = std::move(server);
    modraGridScheduler_ = std::move(scheduler);
    runMode_ = runMode;
    modraServerRunning_ = serverRunning;
    maxModraServerTries_ = maxTries;
    maxModraServerQueuingTime_ = maxQueuingTime;
    modraDataFile_ = dataFile;
    modraMsgFile_ = msgFile;
    modraSolFile_ = solFile;
    refreshTime_ = refreshTime;
    printOutput_ = printOutput;
    isCleaned_ = isCleaned;
    debug_ = debug;
    modraFile_ = modraFile;
    outputLeadString_ = leadString;
  } catch (const std::exception&) {
    throw ModraException(kLoadFailure);
  }
}

}  // namespace pyModra
