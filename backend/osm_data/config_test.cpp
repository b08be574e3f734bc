// The web-service configuration: file choice, reading, the main configuration,
// defaults, type checks, start-up checks and the dump.
#include "osm_data/config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"
#include "osm_data/tools.h"

namespace osm_data {
namespace {

using base::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::LogLine;
namespace fs = std::filesystem;

// Sets an environment variable for one scope, or unsets it when no value is given, and puts the
// earlier state back at the end. Two of them on the same variable nest: the later one is destroyed
// first and restores the value of the earlier one.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string at once, because the pointer from getenv may no longer hold after
    // setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Gives each test its own folder and its own fake services. The path of the dump file is not
// chosen by the test, so the file is removed before and after; otherwise a test that expects no
// dump could find one left by another.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove(dumpFile()); }
  void TearDown() override { fs::remove(dumpFile()); }

  // A configuration file naming the fakes, in block style.
  std::string servers(const std::string& matrixUrl = "") const {
    // The text ends inside the "servers" mapping. A test can append an unindented line to add a
    // top-level key, or a line indented by two spaces to add a key to the servers. The matrix list
    // has two entries, which lets the tests show that only the first is checked at the start.
    return "servers:\n"
           "  matrix:\n"
           "    - type: ors\n"
           "      url: " +
           (matrixUrl.empty() ? ors_.baseUrl() + "/ors/v2/matrix" : matrixUrl) +
           "\n"
           "      api_key: SECRET-KEY-123\n"
           "    - {type: osrm, url: '" +
           osrm_.baseUrl() +
           "/osrm/table/v1'}\n"
           "  routing:\n"
           "    - type: osrm\n"
           "      url: " +
           osrm_.baseUrl() +
           "/osrm/route/v1\n"
           "  geocoding:\n"
           "    - type: photon\n"
           "      url: " +
           photon_.baseUrl() + "/photon\n";
  }
  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // the path is returned. A second call with the same name replaces the file.
  std::string write(const std::string& text, const std::string& name = "carvanta.yml") const {
    const fs::path file = folder_ / name;
    std::ofstream(file) << text;
    return file.string();
  }
  // Gives the path only. The file appears when something is logged, and some tests check that it
  // does not.
  std::string logFile() const { return (folder_ / "carvanta.log").string(); }

  testing::TempFolder folder_;
  testing::FakeOrs ors_;
  testing::FakeOsrm osrm_;
  testing::FakePhoton photon_;
  testing::FakeMainConfig main_;
};

TEST_F(ConfigTest, ChoosesTheLocalFileOfTheConfigurationFolder) {
  ScopedEnv conf("CARV_CONF_DIR", folder_.path().string());
  EXPECT_EQ(defaultOptFile(), (folder_ / "carvanta.yml").string());
  fs::create_directory(folder_ / "carvanta.local.yml");  // a folder does not count
  EXPECT_EQ(defaultOptFile(), (folder_ / "carvanta.yml").string());
  // The folder has to go before a file of the same name can be written.
  fs::remove(folder_ / "carvanta.local.yml");
  write("x: 1\n", "carvanta.local.yml");
  EXPECT_EQ(defaultOptFile(), (folder_ / "carvanta.local.yml").string());
  // Hides the value set above with an empty one, which must count as unset and lead to the project
  // folder. The expectation holds while that folder's "confs" has no carvanta.local.yml.
  ScopedEnv empty("CARV_CONF_DIR", "");
  EXPECT_EQ(defaultOptFile(), (projectDir() / "confs" / "carvanta.yml").string());
}

TEST_F(ConfigTest, TheDefaultLogFileLiesInTheLogFolderWhichItCreates) {
  // Neither "a" nor "b" exists yet, so the parent has to be created too.
  ScopedEnv logs("CARV_LOG_DIR", (folder_ / "a" / "b").string());
  EXPECT_EQ(defaultLogFile(), (folder_ / "a" / "b" / "carvanta.log").string());
  EXPECT_TRUE(fs::is_directory(folder_ / "a" / "b"));
}

TEST_F(ConfigTest, CompletesChecksAndDumpsTheConfigurationWithoutLoggingItsKeys) {
  const Config config(write(servers() + "logging: true\nextra: {kept: yes}\n"), logFile());
  const Json dumped = readConf();
  // Compares the file as read back with the object in memory: whatever the constructor changes
  // must happen before the dump.
  EXPECT_EQ(base::writeProtocol(dumped), base::writeProtocol(config.conf()));
  EXPECT_EQ(dumped["maxUrlTries"], 5);
  EXPECT_EQ(dumped["servers"]["maxTableSize"], 2500);
  EXPECT_EQ(dumped["servers"]["maxNodesInRoute"], 50);
  EXPECT_EQ(dumped["isMainConfig"], false);
  EXPECT_EQ(dumped["isMainServer"], (Json{{"matrix", true}, {"routing", true}, {"geocoding", true}}));
  EXPECT_EQ(dumped["logFile"], logFile());
  EXPECT_EQ(dumped["extra"]["kept"], true);
  // The loaders need the key, so the dump keeps it, while the log below must not show it.
  EXPECT_EQ(dumped["servers"]["matrix"][0]["api_key"], "SECRET-KEY-123");
  EXPECT_FALSE(dumped.contains("proxies"));  // no proxy variables in the test's environment
  EXPECT_EQ(ors_.lastRequest().header("Authorization"), "SECRET-KEY-123");

  // Fixes the order as well: the configuration line first, then one check per kind. The second
  // matrix server has no line because it is not tested.
  EXPECT_THAT(
      testing::logLines(logFile()),
      ElementsAre(LogLine{"config", "local", "OK"}, LogLine{"check-matrix", ors_.baseUrl() + "/ors/v2/matrix", "ok"},
                  LogLine{"check-routing", osrm_.baseUrl() + "/osrm/route/v1", "ok"},
                  LogLine{"check-geocoding", photon_.baseUrl() + "/photon", "ok"}));
  EXPECT_THAT(base::readFile(logFile()), ::testing::Not(HasSubstr("SECRET")));
  struct stat st {};
  ASSERT_EQ(::stat(dumpFile().c_str(), &st), 0);
  // The dump contains service keys, hence access for its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(config.getConf(), config.getConf());
  EXPECT_EQ(&config.conf(), config.getConf().get());
}

TEST_F(ConfigTest, TheLogFileArgumentBeatsTheFileWhichBeatsTheDefault) {
  const std::string logDir = (folder_ / "logs").string();
  ScopedEnv logs("CARV_LOG_DIR", logDir);
  const std::string file = write(servers() + "logFile: " + (folder_ / "fromFile.log").string() + "\n");
  EXPECT_EQ(Config(file, logFile()).conf()["logFile"], logFile());
  EXPECT_EQ(Config(file).conf()["logFile"], (folder_ / "fromFile.log").string());
  // defaultLogFile creates its folder when called, so a missing folder proves that neither of the
  // two constructions above asked for the default.
  EXPECT_FALSE(fs::exists(logDir));
  EXPECT_EQ(Config(write(servers() + "logFile: ''\n")).conf()["logFile"], logDir + "/carvanta.log");
  EXPECT_TRUE(fs::is_directory(logDir));
}

TEST_F(ConfigTest, WithoutLoggingNothingIsLogged) {
  // The text has no "logging" key, so this also covers the default false that readOptFile fills
  // in.
  const Config config(write(servers()), logFile());
  EXPECT_FALSE(fs::exists(logFile()));
  EXPECT_EQ(readConf()["logging"], false);
}

TEST_F(ConfigTest, ProxiesOfTheFileStandAndTheSystemsFillIn) {
  // An empty mapping and, in the next line, a null both count as given and stay as they are.
  EXPECT_EQ(Config(write(servers() + "proxies: {}\n"), logFile()).conf()["proxies"], Json::object());
  EXPECT_TRUE(Config(write(servers() + "proxies:\n"), logFile()).conf()["proxies"].is_null());
  ScopedEnv http("http_proxy", "http://proxy.invalid:3128");
  // The upper-case name must still give the lower-case scheme "https".
  ScopedEnv upper("HTTPS_PROXY", "http://secure.invalid:3128");
  ScopedEnv no("no_proxy", "127.0.0.1");
  const Config config(write(servers()), logFile());
  EXPECT_EQ(
      config.conf()["proxies"],
      (Json{{"http", "http://proxy.invalid:3128"}, {"https", "http://secure.invalid:3128"}, {"no", "127.0.0.1"}}));
  EXPECT_EQ(config.conf()["isMainServer"]["matrix"], true);  // the checks went direct
}

TEST_F(ConfigTest, TakesOnlyTheServersOfAMainConfiguration) {
  main_.setDocument(200, "servers:\n  matrix:\n    - {type: osrm, url: '" + osrm_.baseUrl() +
                             "/osrm/table/v1'}\n  routing:\n    - {type: osrm, url: '" + osrm_.baseUrl() +
                             "/osrm/route/v1'}\n  geocoding:\n    - {type: photon, url: '" + photon_.baseUrl() +
                             "/photon'}\nmaxUrlTries: 9\nlogging: false\n");
  // The indented maxTableSize joins the file's servers and is there to be lost with them. The
  // values 3 and true differ from the 9 and false of the main configuration, so the test can tell
  // which side won.
  const std::string file = write(servers() + "  maxTableSize: 100\nmain_configuration: " + main_.url() +
                                 "\nmaxUrlTries: 3\nlogging: true\n");
  const Config config(file, logFile());
  const Json& conf = config.conf();
  EXPECT_EQ(conf["isMainConfig"], true);
  EXPECT_EQ(conf["servers"]["matrix"][0]["type"], "osrm");
  EXPECT_EQ(conf["servers"]["maxTableSize"], 2500);  // the file's own servers are gone whole
  EXPECT_EQ(conf["maxUrlTries"], 3);
  EXPECT_EQ(conf["logging"], true);
  EXPECT_EQ(testing::logLines(logFile()).front(), (LogLine{"config", "loaded from mainConfig", "OK"}));
  const testing::RecordedRequest rq = main_.lastRequest();
  EXPECT_FALSE(rq.hasHeader("Referer"));
  EXPECT_NE(rq.header("User-Agent"), "Carvanta");
}

TEST_F(ConfigTest, KeepsTheFilesServersWhenTheMainConfigurationGivesNone) {
  const std::string file = write(servers() + "main_configuration: " + main_.url() + "\nlogging: true\n");
  // The 404 answer carries a document with servers, so there the status alone decides. The others
  // arrive with status 200 and fail through their content: no servers key, broken YAML or an empty
  // text.
  for (const auto& [status, document] :
       std::vector<std::pair<int, std::string>>{{404, "servers: {}\n"},
                                                {200, "other: 1\n"},
                                                {200, "servers: [unclosed\n"},
                                                {200, ""},
                                                {200, ","},  // the YAML reader once read empty documents here for ever
                                                {200, "servers: {}\n,\n"}}) {
    SCOPED_TRACE(document);
    // Removed in each round, so that the first line read below belongs to this round.
    fs::remove(logFile());
    main_.setDocument(status, document);
    const Config config(file, logFile());
    EXPECT_EQ(config.conf()["isMainConfig"], false);
    EXPECT_EQ(config.conf()["servers"]["matrix"][0]["type"], "ors");
    EXPECT_EQ(testing::logLines(logFile()).front(), (LogLine{"config", "local", "OK"}));
  }
}

TEST_F(ConfigTest, AMainConfigurationCanSupplyTheServersAlone) {
  main_.setDocument(200, servers());
  const std::string file = write("main_configuration: " + main_.url() + "\n");
  EXPECT_EQ(Config(file, logFile()).conf()["isMainConfig"], true);
  // Now nothing supplies servers: the status 500 makes mainServers return null, the file has no
  // list of its own, and the check for the key throws.
  main_.setDocument(500, "");
  const OsmException e = testing::osmFailure([&] { Config(file, logFile()); });
  EXPECT_STREQ(e.what(), "Internal error while reading option file: missing key 'servers'");
  EXPECT_EQ(e.statusCode(), 500);
}

TEST_F(ConfigTest, RefusesServerTypesThatItsListDoesNotServe) {
  struct Case {
    std::string text, message;
  };
  const std::string prefix = "Internal error while reading option file: Server type ";
  // Each list has its own accepted types: photon is right for geocoding but refused for routing,
  // and ors the other way round. In the third case "google" is reported rather than "here",
  // because the matrix list is checked first and the first bad entry ends the check. A type that
  // is no string is refused with its value in the message.
  const std::vector<Case> cases = {
      {"servers: {matrix: [{type: ors}], routing: [{type: photon}], geocoding: [{type: photon}]}",
       prefix + "photon has not been implemented yet"},
      {"servers: {matrix: [{type: ors}], routing: [{type: osrm}], geocoding: [{type: ors}]}",
       prefix + "ors has not been implemented yet"},
      {"servers: {matrix: [{type: ors}, {type: google}], routing: [{type: here}], geocoding: []}",
       prefix + "google has not been implemented yet"},
      {"servers: {matrix: [{type: 5}], routing: [], geocoding: []}", prefix + "5 has not been implemented yet"},
  };
  for (const Case& c : cases) {
    const OsmException e = testing::osmFailure([&] { Config(write(c.text), logFile()); });
    EXPECT_EQ(e.what(), c.message) << c.text;
    EXPECT_EQ(e.statusCode(), 500);
  }
  // The types are checked while the file is read, long before the dump would be written.
  EXPECT_FALSE(fs::exists(dumpFile()));
}

TEST_F(ConfigTest, UnreadableFilesStopTheReading) {
  const std::string prefix = "Internal error while reading option file: ";
  // The texts fail at different steps: a list left open, a top level that is a list, no content,
  // servers that are a number, a missing routing list, and an entry without a type. All must come
  // out as the same kind of exception with the same prefix.
  for (const std::string& text : {std::string("servers: [1, 2"), std::string("- a\n- b\n"), std::string(""),
                                  std::string("servers: 5\n"), std::string("servers: {matrix: []}\n"),
                                  std::string("servers: {matrix: [{url: x}], routing: [], geocoding: []}\n")}) {
    const OsmException e = testing::osmFailure([&] { Config(write(text), logFile()); });
    EXPECT_THAT(e.what(), ::testing::StartsWith(prefix)) << text;
    EXPECT_EQ(e.statusCode(), 500);
  }
  // Reading the file happens inside the same try block, so a missing file gets the prefix too.
  EXPECT_THAT(testing::osmFailure([&] { Config((folder_ / "missing.yml").string(), logFile()); }).what(),
              ::testing::StartsWith(prefix));
}

TEST_F(ConfigTest, RecordsWhichMainServersPassedTheirCheck) {
  // Only the first matrix server refuses; the second would answer, yet matrix is recorded as
  // false. The two keys appended here try to preset the results and must be overwritten.
  const std::string text = servers(testing::refusingUrl()) + "isMainConfig: true\nisMainServer: {matrix: true}\n";
  const Config config(write(text), logFile());
  EXPECT_EQ(readConf()["isMainServer"], (Json{{"matrix", false}, {"routing", true}, {"geocoding", true}}));
  EXPECT_EQ(readConf()["isMainConfig"], false);
}

TEST_F(ConfigTest, ACheckThatCannotFormItsRequestStopsTheStart) {
  // An empty matrix list passes the type check, as there is no entry to refuse. The start-up check
  // of matrix runs first and then throws for want of a server, so the odd routing address is not
  // reached.
  const std::string text = "servers: {matrix: [], routing: [{type: osrm, url: x}], geocoding: [{type: photon}]}\n";
  EXPECT_THAT(testing::osmFailure([&] { Config(write(text), logFile()); }).what(),
              HasSubstr("No server configured for matrix"));
  EXPECT_FALSE(fs::exists(dumpFile()));
}

}  // namespace
}  // namespace osm_data
