#pragma once
#include <QString>

namespace pugi {
class xml_node;
}

// The parts layouts share, kept once under REPORTS/common: the head with its styles, the title band, the
// signature band, the page footer. A layout takes a part in with <include part="common/title.xml"
// name="value" .../>:
// - at the layout's top level the part's styles join the layout's (a style named again later merges the
//   attributes it gives onto the earlier one: a layout restyles only what differs), its <variable> defaults
//   join the layout's, and its bands take the include's place; <item>s inside the include join the part's
//   band;
// - inside a band the part's items join that band.
// A part is a <part> element. It names its parameters with <param name="gap" value="0"/>; the include's
// attributes give others. "{expression}" in a part's attribute values and texts is replaced by the
// parameter's value, or by the value of + - * / over numbers and parameters; "width" is the printable width
// of the including layout's page (mm). Parts may include parts. A part is found beside the including layout,
// else in the installation's REPORTS.
namespace LayoutParts {

// Expands the includes below `report` (the layout's root) in place; `path` is the layout's file, `width` its
// printable width. Raises ReportLayoutError for a missing or broken part, an unknown parameter or a bad
// expression, naming the part.
void Expand(pugi::xml_node report, const QString& path, double width);

} // namespace LayoutParts
