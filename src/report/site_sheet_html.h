#pragma once
// The site sheet as one self-contained HTML page: no scripts, no pictures,
// no files beside it, laid out to be printed on one A4 or Letter page (the
// printer's paper decides; the margins fit both). Only tables and simple
// styles, so that Qt's rich text (the window's PDF and print) lays out the
// same page a browser does.

#include "report/site_sheet.h"

#include <string>
#include <string_view>

namespace nv {

std::string siteSheetHtml(const SiteSheet& sheet);

// Text for HTML: & < > " ' as entities, line breaks as <br>.
std::string htmlText(std::string_view text);

} // namespace nv
