// The page text of a page-range entry as the user types it: pages and ranges separated by
// commas ("1-5,7"). Empty parts are skipped. A part is a page number, or two page numbers joined
// by "-" with the second not below the first; pages count from 1 and fit in 32 bits. A text
// must name at least one page: an entry without pages would print nothing.
#pragma once

#include "plugins/quirepane/MMPageData.h"

#include <string>
#include <vector>

// The entries of the text, in text order; false (and `pages` untouched) for a text with a part
// that is not a page or a range as above, or without any page.
bool ParseMMPageText(const std::string& text, std::vector<MMPageData>& pages);
