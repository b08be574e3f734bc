/*
 * Finds the workbook of an xlsx package by following relationships, lists its sheets with their
 * parts, and edits that structure. The constructor parses the workbook and its relationships into
 * documents that stay in memory; shared strings and content types are read when first needed. The
 * edits change these documents and set a flag for each one touched, and store() then writes the
 * flagged ones into the package. An edit not followed by store() leaves the package without the
 * matching structure. The ZipPackage is held by reference and must outlive the object.
 */
#include "pyModra/xlsx/workbookParts.h"

#include <algorithm>
#include <cstring>

#include "pyModra/xlsx/XlsxError.h"
#include "pyModra/xlsx/xmlPart.h"
#include "pyModra/xlsx/zipPackage.h"

namespace pyModra::xlsx {

namespace {

constexpr const char* kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kWorksheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Keeps the trailing slash, so that a target can be appended directly: "xl/workbook.xml" gives
// "xl/", and a part at the package root gives "".
std::string folderOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels".
std::string relsOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folderOf(part) + "_rels/" + file + ".rels";
}

// The relationship of a type (matched by its last path segment) in a rels part.
pugi::xml_node relationshipOfType(const pugi::xml_document& rels, std::string_view typeTail) {
  // Comparing just the tail of Type accepts both the transitional and the strict namespace of the
  // format, whose URIs differ before the last segment. The first match in document order is taken.
  for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling()) {
    if (localName(r.name()) != "Relationship") continue;
    if (endsWith(r.attribute("Type").value(), typeTail)) return r;
  }
  return {};
}

// A relationship without TargetMode has the value "" here and so counts as internal, which is the
// default of the package format.
bool isExternal(const pugi::xml_node& relationship) {
  return std::strcmp(relationship.attribute("TargetMode").value(), "External") == 0;
}

}  // namespace

std::string resolvePart(const std::string& sourcePart, const std::string& target) {
  // A leading slash makes the target absolute, so the folder of the source part is left out.
  std::string joined = !target.empty() && target.front() == '/' ? target.substr(1) : folderOf(sourcePart) + target;
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    // The last segment has no slash after it: npos is cut to the length, and start then becomes
    // length + 1, which ends the loop. For "xl/workbook.xml" and "../a/b.xml" the joined text is
    // "xl/../a/b.xml"; ".." takes "xl" off again and "a/b.xml" remains. A ".." at the root has no
    // effect.
    const std::size_t slash = std::min(joined.find('/', start), joined.size());
    const std::string segment = joined.substr(start, slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

WorkbookParts::WorkbookParts(ZipPackage& zip) : zip_(zip) {
  if (zip_.has("_rels/.rels")) {
    pugi::xml_document root;
    parsePart(root, "_rels/.rels", zip_.read("_rels/.rels"));
    const pugi::xml_node office = relationshipOfType(root, "/officeDocument");
    if (office) workbookPart_ = resolvePart("", office.attribute("Target").value());
  }
  // The usual path is tried only when the relationships named no target. If they name a part that
  // the package lacks, that is an error and the usual path is not tried.
  if (workbookPart_.empty() && zip_.has("xl/workbook.xml")) workbookPart_ = "xl/workbook.xml";
  if (workbookPart_.empty() || !zip_.has(workbookPart_)) throw XlsxError("it has no workbook part");
  parsePart(workbook_, workbookPart_, zip_.read(workbookPart_));
  const pugi::xml_node root = workbook_.document_element();
  if (localName(root.name()) != "workbook") throw XlsxError("its part <" + workbookPart_ + "> is no workbook");

  relsPart_ = relsOf(workbookPart_);
  if (!zip_.has(relsPart_)) throw XlsxError("it has no relationships of the workbook <" + relsPart_ + ">");
  parsePart(rels_, relsPart_, zip_.read(relsPart_));
  // Shared strings and the calculation chain are optional: without an internal relationship their
  // paths stay empty, which later means there is none.
  if (const pugi::xml_node sst = relationshipOfType(rels_, "/sharedStrings"); sst && !isExternal(sst)) {
    sharedStringsPart_ = resolvePart(workbookPart_, sst.attribute("Target").value());
  }
  if (const pugi::xml_node chain = relationshipOfType(rels_, "/calcChain"); chain && !isExternal(chain)) {
    calcChainPart_ = resolvePart(workbookPart_, chain.attribute("Target").value());
  }

  const pugi::xml_node sheets = childNamed(root, "sheets");
  for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
    if (localName(s.name()) != "sheet") continue;
    SheetEntry entry{.name = s.attribute("name").value(), .part = "", .isWorksheet = true};
    // The sheet element carries no path, just a relationship id. The attribute is looked up by
    // namespace because its prefix may be other than r.
    const std::string id = relationshipAttribute(s, "id").value();
    for (pugi::xml_node r = rels_.document_element().first_child(); r; r = r.next_sibling()) {
      if (localName(r.name()) != "Relationship" || id != r.attribute("Id").value() || isExternal(r)) continue;
      entry.part = resolvePart(workbookPart_, r.attribute("Target").value());
      // Sheets of other kinds, such as chart sheets, stay in the list with isWorksheet false, so
      // the workbook order is kept. They too must have a part in the package.
      entry.isWorksheet = endsWith(r.attribute("Type").value(), "/worksheet");
    }
    if (entry.part.empty() || !zip_.has(entry.part)) {
      throw XlsxError("the part of its sheet <" + entry.name + "> is missing");
    }
    sheets_.push_back(std::move(entry));
  }
  if (sheets_.empty()) throw XlsxError("it has no sheets");
}

// The comparison is exact, case included. The pointer leads into sheets_, and addSheet may move
// the elements, so look the sheet up again after adding one.
const SheetEntry* WorkbookParts::sheet(const std::string& name) const {
  for (const auto& s : sheets_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::vector<std::string> WorkbookParts::sheetNames() const {
  std::vector<std::string> names;
  for (const auto& s : sheets_) names.push_back(s.name);
  return names;
}

const std::vector<std::string>& WorkbookParts::sharedStrings() {
  // An empty table also counts as read, so a workbook without shared strings is not looked up
  // again.
  if (sharedStrings_) return *sharedStrings_;
  std::vector<std::string> table;
  if (!sharedStringsPart_.empty() && zip_.has(sharedStringsPart_)) {
    pugi::xml_document doc;
    parsePart(doc, sharedStringsPart_, zip_.read(sharedStringsPart_));
    for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling()) {
      // Cells refer to strings by position, so each si must yield one entry, even an empty one;
      // skipping one would shift all that follow.
      if (localName(si.name()) != "si") continue;
      std::string text;
      for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
        // A string is either one t or several formatted runs r, each with its own t; the runs are
        // joined and their formatting is lost. Other children, such as phonetic runs, add nothing
        // to the text.
        if (localName(n.name()) == "t") {
          text += n.text().get();
        } else if (localName(n.name()) == "r") {
          text += childNamed(n, "t").text().get();
        }
      }
      table.push_back(decodeXstring(text));
    }
  }
  sharedStrings_ = std::move(table);
  return *sharedStrings_;
}

pugi::xml_document& WorkbookParts::contentTypes() {
  if (!contentTypes_) {
    contentTypes_ = std::make_unique<pugi::xml_document>();
    parsePart(*contentTypes_, "[Content_Types].xml", zip_.read("[Content_Types].xml"));
  }
  return *contentTypes_;
}

// Registers the sheet in the workbook, the relationships and the content types, and returns its
// entry. The worksheet part itself is not created: the caller has to put it into the package under
// the returned part name. The reference holds until the next addSheet.
const SheetEntry& WorkbookParts::addSheet(const std::string& name) {
  std::string target;
  for (int n = 1;; ++n) {
    target = "worksheets/sheet" + std::to_string(n) + ".xml";
    const std::string part = resolvePart(workbookPart_, target);
    // The package alone is not enough to ask: a sheet added earlier may not have its part stored
    // yet, and two sheets would then share one file.
    const bool taken = zip_.has(part) ||
                       std::any_of(sheets_.begin(), sheets_.end(), [&](const SheetEntry& s) { return s.part == part; });
    if (!taken) break;
  }
  pugi::xml_node relsRoot = rels_.document_element();
  std::string id;
  for (int n = 1;; ++n) {
    // Ids must be unique among all relationships of the workbook, not just those of sheets. With
    // rId1 and rId3 in use, rId2 is taken.
    id = "rId" + std::to_string(n);
    bool taken = false;
    for (pugi::xml_node r = relsRoot.first_child(); r; r = r.next_sibling())
      taken = taken || id == r.attribute("Id").value();
    if (!taken) break;
  }
  pugi::xml_node relationship = relsRoot.append_child((prefixOf(relsRoot) + "Relationship").c_str());
  relationship.append_attribute("Id") = id.c_str();
  relationship.append_attribute("Type") = kWorksheetType;
  relationship.append_attribute("Target") = target.c_str();

  pugi::xml_node root = workbook_.document_element();
  pugi::xml_node sheets = childNamed(root, "sheets");
  unsigned maxId = 0;
  for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
    // The new sheetId lies above the highest one in use, so gaps are not filled: ids 1 and 4 give
    // 5.
    maxId = std::max(maxId, s.attribute("sheetId").as_uint(0));
  }
  // This may add a namespace declaration to the workbook's root; the r:id attribute below would be
  // invalid without it.
  const std::string relPrefix = prefixFor(root, kRelationshipsNs);
  pugi::xml_node entry = sheets.append_child((prefixOf(root) + "sheet").c_str());
  entry.append_attribute("name") = name.c_str();
  entry.append_attribute("sheetId") = maxId + 1;
  entry.append_attribute((relPrefix + ":id").c_str()) = id.c_str();

  pugi::xml_node typesRoot = contentTypes().document_element();
  pugi::xml_node override = typesRoot.append_child((prefixOf(typesRoot) + "Override").c_str());
  const std::string part = resolvePart(workbookPart_, target);
  // Content types name parts from the package root with a leading slash, while the names of zip
  // entries have none.
  override.append_attribute("PartName") = ("/" + part).c_str();
  override.append_attribute("ContentType") = kWorksheetContentType;

  workbookChanged_ = relsChanged_ = typesChanged_ = true;
  sheets_.push_back({.name = name, .part = part, .isWorksheet = true});
  return sheets_.back();
}

void WorkbookParts::setFullCalcOnLoad() {
  pugi::xml_node root = workbook_.document_element();
  pugi::xml_node calcPr = childNamed(root, "calcPr");
  if (!calcPr) {
    // calcPr comes after the sheets and defined names, before these.
    static const char* const kLater[] = {"oleSize",        "customWorkbookViews", "pivotCaches",
                                         "smartTagPr",     "smartTagTypes",       "webPublishing",
                                         "fileRecoveryPr", "webPublishObjects",   "extLst"};
    pugi::xml_node before;
    // The schema fixes the order of the workbook's children, so calcPr goes in front of the first
    // element that must follow it, or to the end if there is none. An existing calcPr stays in
    // place with its other attributes.
    for (pugi::xml_node n = root.first_child(); n && !before; n = n.next_sibling()) {
      for (const char* later : kLater) {
        if (n.type() == pugi::node_element && localName(n.name()) == later) before = n;
      }
    }
    const std::string name = prefixOf(root) + "calcPr";
    calcPr = before ? root.insert_child_before(name.c_str(), before) : root.append_child(name.c_str());
  }
  pugi::xml_attribute full = calcPr.attribute("fullCalcOnLoad");
  if (!full) full = calcPr.append_attribute("fullCalcOnLoad");
  full.set_value("1");
  workbookChanged_ = true;
}

void WorkbookParts::dropCalcChain() {
  // The path is cleared at the end, so a second call does nothing, as does a call for a workbook
  // without a chain.
  if (calcChainPart_.empty()) return;
  // The entry leaves the package at once, but the references to it go only when store() writes the
  // two changed documents.
  zip_.remove(calcChainPart_);
  pugi::xml_node relsRoot = rels_.document_element();
  for (pugi::xml_node r = relsRoot.first_child(); r;) {
    // The next sibling is fetched first, because a removed node can no longer be followed.
    const pugi::xml_node next = r.next_sibling();
    if (endsWith(r.attribute("Type").value(), "/calcChain")) relsRoot.remove_child(r);
    r = next;
  }
  pugi::xml_node typesRoot = contentTypes().document_element();
  const std::string partName = "/" + calcChainPart_;
  for (pugi::xml_node o = typesRoot.first_child(); o;) {
    const pugi::xml_node next = o.next_sibling();
    if (localName(o.name()) == "Override" && partName == o.attribute("PartName").value()) typesRoot.remove_child(o);
    o = next;
  }
  calcChainPart_.clear();
  relsChanged_ = typesChanged_ = true;
}

void WorkbookParts::store() {
  // Parts that no edit touched are not written again and keep their original bytes.
  if (workbookChanged_) zip_.put(workbookPart_, partText(workbook_));
  if (relsChanged_) zip_.put(relsPart_, partText(rels_));
  if (typesChanged_) zip_.put("[Content_Types].xml", partText(contentTypes()));
  workbookChanged_ = relsChanged_ = typesChanged_ = false;
}

}  // namespace pyModra::xlsx
