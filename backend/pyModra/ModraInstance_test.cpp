// Instance texts: what the writer embeds and which options it adds, the reader
// that unpacks them into a job folder, and the reader's refusals.
#include "pyModra/ModraInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pyModra/ModraArgs.h"
#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::refusal;
using testing::writeFile;
using Strings = std::vector<std::string>;

// Builds one line of the option file, with the value quoted in the last field.
std::string line(const std::string& key, const std::string& value) { return key + ";x;;;;;;;;1;\"" + value + "\""; }

// Works in a folder of its own (relative data files are read from there).
class Instance : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Taken when the fixture is constructed, before SetUp changes the working folder.
  fs::path saved = fs::current_path();

  void SetUp() override {
    // The contents are chosen to tell cases apart: "&" needs escaping, the external data mixes CR
    // LF with a lone CR, and the two files named d.mdat differ so that a test can see which one
    // was read.
    fs::current_path(dir.path());
    fs::create_directories("data");
    writeFile("mod1.premodra", "precompiled & model");
    writeFile("mod1.extdata", "external\r\ndata\r");
    writeFile("data/d.mdat", "data of d");
    writeFile("d.mdat", "d beside");
    writeFile("x.mdat", "x data");
    writeFile("tpp.mdat", "tpp file");
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time dir goes.
  void TearDown() override { fs::current_path(saved); }

  // The option file stays on disk after parsing because the writer embeds it too. Each call
  // overwrites the one before, so the arguments must be used before the next call.
  std::shared_ptr<ModraArgs> args(const Strings& lines) {
    std::string text = "# option file\n";
    for (const auto& l : lines) text += l + "\n";
    writeFile("mod1.optmodra", text);
    auto a = std::make_shared<ModraArgs>("mod1.optmodra");
    a->parseOptFile();
    return a;
  }

  struct Written {
    std::string text;
    Strings options;
  };
  // Starts with one option of the caller's, which shows that the writer appends and does not
  // replace. The check inside holds the instance's own list equal to the caller's after every
  // successful write.
  Written write(const std::string& model, const Strings& lines, const std::string& data = "") {
    Strings options{"-solver highs"};
    ModraInstance inst;
    std::string text = inst.modraInstanceStr(model, args(lines), options, data, "job-7");
    EXPECT_EQ(inst.options(), options);
    return {text, options};
  }
};

TEST_F(Instance, WritesTheLinesOfTheFormat) {
  // The folder /m need not exist: only the name and folder text of the model path are used, while
  // the files are read from the working folder as mod1.
  const Written w = write("/m/tpp.modra", {});
  // Read back because its text ends in a line feed; with the writer's own, a blank line stands
  // before the closing tag. The external data shows the same, as its final CR has become a LF.
  const std::string opt = readFile("mod1.optmodra");
  EXPECT_EQ(w.text,
            "<?xml version = \"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<ModraInstance version=\"2.0\">\n<general>\n<name>tpp.modra</name>\n<jobId>job-7</jobId>\n"
            "<preComp>no</preComp>\n</general>\n<options>\n<opt>-solver highs</opt>\n"
            "<opt>-i-opt tpp.optmodra</opt>\n<opt>-i-pre tpp.premodra</opt>\n<opt>-i-extern tpp.extdata</opt>\n"
            "<opt>-basename tpp</opt>\n</options>\n<problemFiles>\n"
            "<file name=\"tpp.optmodra\">\n" +
                opt +
                "\n</file>\n"
                "<file name=\"tpp.premodra\">\nprecompiled &amp; model\n</file>\n"
                "<file name=\"tpp.extdata\">\nexternal\ndata\n\n</file>\n"
                "</problemFiles>\n</ModraInstance>\n");
}

TEST_F(Instance, AddsTheOptionsThatPointAtTheEmbeddedFiles) {
  // These four open every expected list: the caller's option, then the three for the precompiled
  // files.
  const Strings precompiled{"-solver highs", "-i-opt tpp.optmodra", "-i-pre tpp.premodra", "-i-extern tpp.extdata"};
  const auto with = [&](Strings more) {
    Strings all = precompiled;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The cases vary whether the model path is full, whether the data file has a folder part, and
  // whether it bears the model's own data name. A folder part brings two aliases, equal ones when
  // the model path is relative; a bare name brings one; the model's own data name without a folder
  // brings none. "-basename" appears only with a full model path.
  const struct {
    std::string model;
    Strings lines;
    std::string data;
    Strings options;
  } cases[] = {
      {"/m/tpp.modra", {}, "", with({"-basename tpp"})},
      {"tpp.modra", {}, "", with({})},
      {"/m/tpp.modra",
       {line("DATA", "data/d.mdat")},
       "",
       with({"-filealias /m/data/d.mdat=d.mdat", "-filealias data/d.mdat=d.mdat", "-basename tpp"})},
      {"tpp.modra",
       {line("DATA", "data/d.mdat")},
       "",
       with({"-filealias data/d.mdat=d.mdat", "-filealias data/d.mdat=d.mdat"})},
      {"tpp.modra", {line("DATA", "d.mdat")}, "", with({"-filealias d.mdat=d.mdat"})},
      {"tpp.modra", {line("DATA", "x.mdat:")}, "", with({"-filealias x.mdat=x.mdat"})},
      {"tpp.modra", {line("DATA", "tpp.mdat")}, "set I := 1;", with({})},
      {"tpp.modra", {line("XLSDATA", "data.xdat")}, "", with({"-filealias data.xdat=tpp.mdat"})},
      {"/m/tpp.modra", {line("XLSDATA", "data.xdat")}, "", with({"-filealias /m/data.xdat=tpp.mdat", "-basename tpp"})},
      {"/abs/tpp.modra",
       {line("I", "/abs/tpp.modra"), line("DATA", ":")},
       "d",
       with({"-filealias /abs/tpp.mdat=tpp.mdat", "-basename tpp"})},
  };
  for (const auto& c : cases) {
    // Names the failing case, since all of them share one expectation line.
    SCOPED_TRACE(c.model + " " + (c.lines.empty() ? "" : c.lines[0]));
    EXPECT_EQ(write(c.model, c.lines, c.data).options, c.options);
  }
}

TEST_F(Instance, EmbedsTheDataTextOrTheDataFile) {
  ModraInstance withData;
  Strings options;
  // A file tpp.mdat with other content exists on disk, so finding the given text proves that it
  // took precedence. The second data file is still read from disk.
  const std::string text = withData.modraInstanceStr(
      "tpp.modra", args({line("DATA", "tpp.mdat"), line("DATA", "data/d.mdat")}), options, "set I := a<b;", "j");
  EXPECT_NE(text.find("<file name=\"tpp.mdat\">\nset I := a&lt;b;\n</file>"), std::string::npos) << text;
  EXPECT_NE(text.find("<file name=\"d.mdat\">\ndata of d\n</file>"), std::string::npos);
  ModraInstance fromFile;
  options.clear();
  // With an empty data text the same name falls back to the file.
  EXPECT_NE(fromFile.modraInstanceStr("tpp.modra", args({line("DATA", "tpp.mdat")}), options, "", "j")
                .find("<file name=\"tpp.mdat\">\ntpp file\n</file>"),
            std::string::npos);
  ModraInstance missing;
  // The list is shared by the calls and a call only appends, so it is emptied between them. That
  // matters after a refusal too: the options for the precompiled files are already in it when the
  // data file fails.
  options.clear();
  EXPECT_EQ(
      refusal([&] { missing.modraInstanceStr("tpp.modra", args({line("DATA", "none.mdat")}), options, "", "j"); }),
      "ERROR: IO error for file <none.mdat> : No such file or directory");
  // The instance is UTF-8 throughout: a file in another encoding is refused here,
  // not sent for the server to refuse as no XML at all.
  writeFile("latin.mdat", "set I := K\xf6ln;");
  ModraInstance latin;
  options.clear();
  // Positions count from zero: "set I := K" fills 0 to 9, so the byte 0xf6 stands at 10.
  EXPECT_EQ(
      refusal([&] { latin.modraInstanceStr("tpp.modra", args({line("DATA", "latin.mdat")}), options, "", "j"); }),
      "ERROR: The file <latin.mdat> cannot be decoded as UTF-8: byte 0xf6 at position 10 starts no UTF-8 character");
}

class Reader : public ::testing::Test {
 protected:
  testing::TempDir jobs;
  std::string folder = jobs.path().string() + "/";
  // The reader does not create job folders, so the fixture makes the one that the accepted
  // instances name.
  void SetUp() override { fs::create_directories(jobs / "job-7"); }

  // Pastes its arguments in unescaped, so they must already be markup. That lets a test pass
  // broken names or leave out elements that the writer would put in.
  static std::string instance(const std::string& general, const std::string& files, const std::string& options = "") {
    return "<?xml version=\"1.0\"?>\n<ModraInstance version=\"2.0\">\n<general>\n" + general + "</general>\n" +
           options + "<problemFiles>\n" + files + "</problemFiles>\n</ModraInstance>\n";
  }
};

TEST_F(Reader, RoundTripOfTheWriterKeepsTextsAndOptions) {
  testing::TempDir work;
  const fs::path saved = fs::current_path();
  fs::current_path(work.path());
  // Holds literal entities beside bare markup characters. One escape and one decoding give them
  // back; a second decoding would turn "&amp;" into "&" and fail the comparison.
  const std::string tricky = "a & b < c > d, a literal &amp; and &lt; stay; 'quotes' \"too\"";
  writeFile("mod1.optmodra", "# " + tricky + "\n" + line("DATA", "d.mdat") + "\n");
  writeFile("mod1.premodra", tricky);
  writeFile("mod1.extdata", "ext");
  writeFile("d.mdat", tricky);
  auto a = std::make_shared<ModraArgs>("mod1.optmodra");
  a->parseOptFile();
  Strings options{"-opt highs log_file=" + tricky};
  ModraInstance writer;
  // The "&" in the model's name carries over to the embedded file names, so escaping is tested in
  // an attribute as well as in element text.
  const std::string text = writer.modraInstanceStr("/m/t&p.modra", a, options, "", "job-7");
  fs::current_path(saved);

  ModraInstance reader;
  reader.writeModraInstance(folder, text);
  EXPECT_EQ(reader.jobId(), "job-7");
  EXPECT_EQ(reader.modelName(), "t&p.modra");
  // Compared with the list after the write, so the options added by the writer have to survive the
  // trip too.
  EXPECT_EQ(reader.options(), options);
  EXPECT_FALSE(reader.withPreComp());
  EXPECT_EQ(readFile(jobs / "job-7" / "t&p.premodra"), tricky);
  EXPECT_EQ(readFile(jobs / "job-7" / "d.mdat"), tricky);
  EXPECT_EQ(readFile(jobs / "job-7" / "t&p.extdata"), "ext");
  EXPECT_EQ(readFile(jobs / "job-7" / "t&p.optmodra"), readFile(work / "mod1.optmodra"));  // its last line feed too
}

TEST_F(Reader, ReadsFlagsNamesAndEmptyElements) {
  // Both kinds of separator are cut to the last component, and the blanks around "y" must stay:
  // file texts are not trimmed, unlike names and options.
  const std::string files =
      "<file name=\"C:\\m\\a.mdat\">x</file>\n<file name=\"../../up/b.mdat\"> y </file>\n<file "
      "name=\"e.mdat\"></file>\n";
  ModraInstance yes;
  // Empty elements count: <name/> gives an empty model name and <opt/> an empty option that keeps
  // its place in the list.
  yes.writeModraInstance(folder, instance("<name/><jobId>job-7</jobId><preComp>yes</preComp>", files,
                                          "<options><opt/><opt>-x</opt></options>\n"));
  EXPECT_TRUE(yes.withPreComp());
  EXPECT_EQ(yes.modelName(), "");
  EXPECT_EQ(yes.options(), (Strings{"", "-x"}));
  EXPECT_EQ(readFile(jobs / "job-7" / "a.mdat"), "x");
  EXPECT_EQ(readFile(jobs / "job-7" / "b.mdat"), " y ");  // the base name only: inside the job folder
  EXPECT_EQ(readFile(jobs / "job-7" / "e.mdat"), "");
  ModraInstance other;
  // "maybe" is neither yes nor no, so the flag keeps its initial false.
  other.writeModraInstance(folder, instance("<jobId>job-7</jobId><preComp>maybe</preComp>", ""));
  EXPECT_FALSE(other.withPreComp());
}

TEST_F(Reader, RefusesWhatCouldWriteElsewhere) {
  const auto refused = [&](const std::string& text) {
    // A fresh reader for each text, because a job id read once stays in the object and would hide
    // that a later instance has none.
    ModraInstance r;
    return refusal([&] { r.writeModraInstance(folder, text); });
  };
  // A valid file goes along with the bad job ids: the id is checked only when there is a file to
  // write.
  const std::string file = "<file name=\"a.mdat\">x</file>\n";
  EXPECT_EQ(refused("<other/>"), "ERROR: Cant't read modraInstance file - wrong file type!");
  // Compares just the beginning, as the rest is the XML parser's own wording.
  EXPECT_EQ(refused("<ModraInstance><general><jobId>j</jobId>").rfind("ERROR: The instance is no XML text", 0), 0u);
  // The entity is declared but not used; the DOCTYPE alone is enough for the refusal.
  EXPECT_EQ(refused("<!DOCTYPE ModraInstance [<!ENTITY e \"x\">]>\n" + instance("<jobId>job-7</jobId>", file)),
            "ERROR: An instance must not hold a DOCTYPE");
  // "a/.." is cut to ".." before the check, so a harmless first part does not help.
  for (const std::string job : {"", ".", "..", "a/.."}) {
    EXPECT_EQ(
        refused(instance("<jobId>" + job + "</jobId>", file)).rfind("ERROR: The instance names no usable job id", 0),
        0u)
        << job;
  }
  // The last two names reach ".." through either separator.
  for (const std::string name : {"", ".", "..", "x/..", "x\\.."}) {
    EXPECT_EQ(refused(instance("<jobId>job-7</jobId>", "<file name=\"" + name + "\">x</file>\n"))
                  .rfind("ERROR: The instance names no usable file name", 0),
              0u)
        << name;
  }
  // The job folder written after the files: the files have no job folder.
  EXPECT_EQ(refused("<ModraInstance><problemFiles>" + file +
                    "</problemFiles><general><jobId>job-7</jobId></general></ModraInstance>")
                .rfind("ERROR: The instance names no usable job id", 0),
            0u);
  // The fixture made no job-8. The folder's trailing "/" is not doubled when paths are joined, so
  // the message holds exactly folder + "job-8".
  EXPECT_EQ(refused(instance("<jobId>job-8</jobId>", file)).rfind("ERROR: IO error for file " + folder + "job-8", 0),
            0u);

  // No write through a link, neither a linked job folder nor a linked file.
  testing::TempDir outside;
  // The link points at a real folder, so a check that followed links would accept it.
  fs::create_directory_symlink(outside.path(), jobs / "linked");
  EXPECT_EQ(refused(instance("<jobId>linked</jobId>", file)).rfind("ERROR: IO error for file", 0), 0u);
  // The target does not exist, so opening through the link would create it there; the empty folder
  // checked below shows that this did not happen.
  fs::create_symlink(outside / "target", jobs / "job-7" / "a.mdat");
  EXPECT_EQ(
      refused(instance("<jobId>job-7</jobId>", file)).rfind("ERROR: IO error for file " + folder + "job-7/a.mdat", 0),
      0u);
  EXPECT_TRUE(fs::is_empty(outside.path()));

  // The folder is checked before the text is parsed, so what the instance holds does not matter
  // here.
  ModraInstance r;
  EXPECT_EQ(refusal([&] { r.writeModraInstance((jobs / "missing/").string(), instance("", "")); }),
            "ERROR: Path <" + (jobs / "missing/").string() + "> doesn't exist.");
}

}  // namespace
}  // namespace pyModra
