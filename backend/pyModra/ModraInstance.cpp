/*
 * Turns a model and its data into one XML text, and unpacks such a text into a job's folder. The
 * writer first collects the files together with the options that point at them and only then
 * prints, because the options element stands before the files. The reader walks the root's
 * children in document order, so the job id has to come before the first embedded file, whose
 * target folder it names. Both sides agree on one line feed before and after each embedded text. A
 * failure while unpacking leaves the files written so far in place.
 */
#include "pyModra/ModraInstance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "pyModra/ModraArgs.h"
#include "pyModra/ModraException.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

// Paths of this system: "/" separates and joins; a full path begins with "/".
std::string baseName(const std::string& path) {
  // "data/d.mdat" gives "d.mdat"; a path without "/" is returned whole.
  const std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string folderOf(const std::string& path) {
  // "/m/tpp.modra" gives "/m". Both "tpp.modra" and "/tpp.modra" give the empty text, so a caller
  // that adds "/" and a name must know first that the path is full.
  const std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

bool isFullPath(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The reader also takes a name written on a system with "\" as separator.
std::string lastComponent(const std::string& name) {
  // The result holds no separator: "../../up/b.mdat" is cut to "b.mdat". What can still lead out
  // of a folder is ".." itself, which isSafeName refuses.
  const std::size_t sep = name.find_last_of("/\\");
  return sep == std::string::npos ? name : name.substr(sep + 1);
}

// A file's text, which the instance carries as UTF-8: bytes of another encoding
// would make the whole instance unreadable for the server.
std::string readAsciiFile(const std::string& fName) {
  std::ifstream in(fName, std::ios::binary);
  if (!in) throw ModraException("IO error for file <" + fName + "> : " + std::strerror(errno));
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ModraException("IO error for file <" + fName + "> : " + std::strerror(errno));
  // The check runs on the raw bytes, before line ends change, so the reported position is the
  // zero-based offset in the file on disk.
  if (const std::size_t bad = text::firstInvalidUtf8(content); bad != std::string_view::npos) {
    char byte[8];
    // Without the cast a negative char would widen to a large int and print more than two hex
    // digits.
    std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(content[bad]));
    throw ModraException("The file <" + fName + "> cannot be decoded as UTF-8: byte " + byte + " at position " +
                         std::to_string(bad) + " starts no UTF-8 character");
  }
  // An XML parser turns CR LF and a lone CR into LF anyway; doing it here keeps the embedded text
  // equal to what the reader gets back.
  return text::normaliseLineEnds(content);
}

// The first text of an element, entities decoded once, trimmed; an empty
// element gives the empty text.
std::string elementText(pugi::xml_node node) { return std::string(text::trim(node.text().get())); }

// The text of an embedded file: the writer puts one line feed before and one
// after it; everything else is the file's own.
std::string fileText(pugi::xml_node node) {
  // At most one line feed goes on each side, so a file that ends in its own keeps it: "a\n"
  // travels as "\na\n\n" and comes back as "a\n". The second emptiness test covers a text that was
  // a single line feed.
  std::string_view t = node.text().get();
  if (!t.empty() && t.front() == '\n') t.remove_prefix(1);
  if (!t.empty() && t.back() == '\n') t.remove_suffix(1);
  return std::string(t);
}

// Expects a name already cut by lastComponent; it does not look for separators itself.
bool isSafeName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

void writeInto(const std::string& target, const std::string& text) {
  // O_NOFOLLOW refuses a link only in the last path component; the folder above is checked by the
  // caller. An existing regular file is emptied and overwritten.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw ModraException("IO error for file " + target + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than offered, so the loop goes on from the bytes already done. An
    // empty text skips the loop and leaves an empty file.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept because close may change errno before the message is built.
      const int err = errno;
      ::close(fd);
      throw ModraException("IO error for file " + target + ": " + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw ModraException("IO error for file " + target + ": " + std::strerror(errno));
}

}  // namespace

std::string ModraInstance::modraInstanceStr(const std::string& modraFileName,
                                            std::shared_ptr<const ModraArgs> modraArgs,
                                            std::vector<std::string>& optList, const std::string& dataString,
                                            const std::string& jobId) {
  args_ = std::move(modraArgs);
  modraFile_ = modraFileName;
  callerOptions_ = &optList;
  jobId_ = jobId;
  dataString_ = dataString;
  try {
    // Appends to the caller's list through callerOptions_, which is set only for this call. Both
    // exits clear the pointer, as the list belongs to the caller, and copy the list, so options()
    // matches it even after a failure.
    getExternalFiles();
  } catch (...) {
    optionsList_ = optList;
    callerOptions_ = nullptr;
    throw;
  }
  optionsList_ = optList;
  callerOptions_ = nullptr;

  std::string out;
  out += "<?xml version = \"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  out += "<ModraInstance version=\"2.0\">\n";
  out += "<general>\n";
  out += "<name>" + text::escapeMarkup(baseName(modraFile_)) + "</name>\n";
  out += "<jobId>" + jobId_ + "</jobId>\n";
  out += "<preComp>no</preComp>\n";
  out += "</general>\n";
  if (!optionsList_.empty()) {
    out += "<options>\n";
    for (const std::string& opt : optionsList_) out += "<opt>" + text::escapeMarkup(opt) + "</opt>\n";
    out += "</options>\n";
  }
  out += "<problemFiles>\n";
  for (const auto& [name, content] : modraFileList_) {
    out += "<file name=\"" + text::escapeMarkup(name) + "\">\n";
    // These line feeds, after the opening tag and after the content, are the ones fileText takes
    // off again.
    out += text::escapeMarkup(content) + "\n";
    out += "</file>\n";
  }
  out += "</problemFiles>\n";
  out += "</ModraInstance>\n";
  return out;
}

// Keeps names unique: a second text under the same name replaces the first but stays at the first
// one's place in the output.
void ModraInstance::storeFile(const std::string& name, std::string content) {
  for (auto& entry : modraFileList_) {
    if (entry.first == name) {
      entry.second = std::move(content);
      return;
    }
  }
  modraFileList_.emplace_back(name, std::move(content));
}

void ModraInstance::getExternalFiles() {
  std::vector<std::string>& options = *callerOptions_;
  const bool full = isFullPath(modraFile_);
  modraAlias_ = detail::pathWithoutExtension(baseName(modraFile_));
  const std::string optAlias = args_->optAlias();
  const std::pair<const char*, const char*> precompiled[] = {
      {".optmodra", "-i-opt "}, {".premodra", "-i-pre "}, {".extdata", "-i-extern "}};
  for (const auto& [extension, option] : precompiled) {
    // Read under the option file's alias, embedded under the model's: mod1.premodra becomes
    // tpp.premodra for the model tpp.modra. The file is read before its option is added, so an
    // unreadable file leaves no option behind.
    storeFile(modraAlias_ + extension, readAsciiFile(optAlias + extension));
    options.push_back(option + modraAlias_ + extension);
  }
  const std::string modelFolder = folderOf(modraFile_);
  const std::string dataName = modraAlias_ + ".mdat";
  if (!args_->xlsDataFile().empty()) {
    const std::string& xls = args_->xlsDataFile();
    // The spreadsheet itself is not read; the data text stands in for it under the model's data
    // name. With model /m/tpp.modra, "data.xdat" gives "-filealias /m/data.xdat=tpp.mdat".
    options.push_back("-filealias " + (full && !isFullPath(xls) ? modelFolder + "/" + xls : xls) + "=" + dataName);
    storeFile(dataName, dataString_);
  }
  for (std::string f : args_->externalFiles()) {
    std::string name = baseName(f);
    // A trailing colon is cut from path and name alike, "x.mdat:" to "x.mdat". The loop variable
    // is a copy, so the arguments keep theirs.
    if (!name.empty() && name.back() == ':') {
      name.pop_back();
      f.pop_back();
    }
    // Only a path with a folder part gets this alias. A relative one is joined to the model's
    // folder if the model's path is full: "data/d.mdat" becomes "/m/data/d.mdat".
    if (f != name) {
      options.push_back("-filealias " + (full && !isFullPath(f) ? modelFolder + "/" + f : f) + "=" + name);
    }
    if (name == dataName) {
      // Data text handed in wins over the file on disk, which is then not opened at all.
      storeFile(name, !dataString_.empty() ? dataString_ : readAsciiFile(f));
      continue;
    }
    // The path as written gets an alias as well, so the server's program finds the file under
    // either spelling.
    options.push_back("-filealias " + f + "=" + name);
    storeFile(name, readAsciiFile(f));
  }
  if (full) options.push_back("-basename " + modraAlias_);
}

void ModraInstance::writeModraInstance(const std::string& folder, const std::string& instStr) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) throw ModraException("Path <" + folder + "> doesn't exist.");

  pugi::xml_document doc;
  // parse_doctype keeps a DOCTYPE as a node, which pugixml would otherwise drop silently, hiding
  // it from the loop below. parse_ws_pcdata keeps texts made only of blanks, so such files
  // survive; it also yields text nodes between elements, hence the type checks further down.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(instStr.data(), instStr.size(), pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata,
                      pugi::encoding_utf8);
  if (!parsed) throw ModraException(std::string("The instance is no XML text: ") + parsed.description());
  for (pugi::xml_node node : doc.children()) {
    // A DOCTYPE could declare entities; an instance never needs one.
    if (node.type() == pugi::node_doctype) throw ModraException("An instance must not hold a DOCTYPE");
  }
  // The XML declaration and comments are not kept under these parse options, so the first child is
  // the root element.
  const pugi::xml_node root = doc.first_child();
  if (root.type() != pugi::node_element || std::string_view(root.name()) != "ModraInstance") {
    throw ModraException("Cant't read modraInstance file - wrong file type!");
  }
  for (pugi::xml_node part : root.children()) {
    if (part.type() != pugi::node_element) continue;
    const std::string_view kind = part.name();
    if (kind == "general") {
      for (pugi::xml_node item : part.children()) {
        if (item.type() != pugi::node_element) continue;
        const std::string_view name = item.name();
        if (name == "name") {
          modraName_ = elementText(item);
        } else if (name == "jobId") {
          jobId_ = elementText(item);
        } else if (name == "preComp") {
          const std::string flag = elementText(item);
          // Another value leaves the flag as it was.
          if (flag == "no") withPreComp_ = false;
          if (flag == "yes") withPreComp_ = true;
        }
      }
    } else if (kind == "options") {
      for (pugi::xml_node opt : part.children("opt")) optionsList_.push_back(elementText(opt));
    } else if (kind == "problemFiles") {
      for (pugi::xml_node file : part.children("file")) {
        // Checked per file, so an instance without files passes without a job id.
        const std::string job = lastComponent(jobId_);
        const std::string name = lastComponent(file.attribute("name").value());
        if (!isSafeName(job)) throw ModraException("The instance names no usable job id <" + jobId_ + ">");
        if (!isSafeName(name)) {
          throw ModraException(std::string("The instance names no usable file name <") +
                               file.attribute("name").value() + ">");
        }
        const std::string jobFolder = (std::filesystem::path(folder) / job).string();
        struct stat js {};
        // lstat looks at the entry itself: a link to a folder is no folder here and is refused.
        if (::lstat(jobFolder.c_str(), &js) != 0 || !S_ISDIR(js.st_mode)) {
          throw ModraException("IO error for file " + jobFolder +
                               ": the job folder is missing or no folder of its own");
        }
        writeInto((std::filesystem::path(jobFolder) / name).string(), fileText(file));
      }
    }
  }
}

}  // namespace pyModra
