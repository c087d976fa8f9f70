#pragma once
#include <string>

// The readable text of an RTF document (UTF-8 in, UTF-8 out): paragraphs become line breaks, \uN and \'hh
// escapes become their characters, and font and colour tables, pictures, document information and other
// hidden groups are dropped. Formatting is lost; that is enough for release notes. A text that is not RTF
// comes back unchanged.
std::string RtfToPlainText(const std::string& rtf);
