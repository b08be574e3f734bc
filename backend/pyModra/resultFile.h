#pragma once
// Reading and writing the program's result files as text (UTF-8, the line
// ends of this platform), shared by the messages and solution readers.
#include <string>
#include <string_view>
#include <vector>

namespace pyModra::resultFile {

bool isRegularFile(const std::string& path);

// The whole file, CR LF and lone CR turned into LF. Throws ModraException
// "IO error for " + source when it cannot be read, ConversionError when it is
// not UTF-8.
std::string readText(const std::string& path, const std::string& source);

// The lines of a result text after the two header checks: the declaration in
// line 1 (else source + " - is not a XML file!") and rootTag in line 2 (else
// "Cant't read " + source + " - wrong file type!"), both ModraException.
std::vector<std::string_view> checkedLines(std::string_view content, const std::string& source,
                                           std::string_view rootTag);
// The two header checks alone, on the lines of a text already known to be UTF-8.
void checkHeader(const std::vector<std::string_view>& lines, const std::string& source, std::string_view rootTag);

// Creates or truncates the file and writes the text; false on an error, whose
// system text is left in errno.
bool writeText(const std::string& path, std::string_view text);

}  // namespace pyModra::resultFile
