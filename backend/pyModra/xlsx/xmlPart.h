#pragma once
// Parts of an xlsx package as XML trees (pugixml), with the small helpers that
// find elements and attributes by their local names whatever prefix a
// producer chose for its namespaces.
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace pyModra::xlsx {

inline constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The same namespace in workbooks saved as "Strict Open XML".
inline constexpr const char* kStrictRelationshipsNs = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// XlsxError naming the part when the text is no well-formed XML or has a
// DOCTYPE (workbook parts never need one; refusing it keeps entity tricks out).
void parsePart(pugi::xml_document& doc, const std::string& partName, const std::string& text);
// The part as UTF-8 text, its own XML declaration kept.
std::string partText(const pugi::xml_document& doc);

std::string_view localName(const char* qualifiedName);
// The prefix of an element's name with its colon ("x:"), or "".
std::string prefixOf(const pugi::xml_node& node);
// The first child element with that local name, or an empty node.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view local);
// The attribute in the relationships namespace with that local name (r:id),
// looked up through the namespace declarations of the node and its ancestors.
pugi::xml_attribute relationshipAttribute(const pugi::xml_node& node, std::string_view local);
// A prefix bound to uri on the document element, declaring one ("r") when none is.
std::string prefixFor(pugi::xml_node root, const std::string& uri);

// The text of an OOXML string with its _xHHHH_ escapes decoded, and the text
// to store for a value (characters XML cannot hold and a literal "_x" escape
// pattern escaped).
std::string decodeXstring(std::string_view s);
std::string encodeXstring(std::string_view s);

}  // namespace pyModra::xlsx
