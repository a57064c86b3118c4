// The web page's index.html (tools/pack/web_page.html), compiled into the
// tool.
#pragma once

extern const char kWebPageHtml[];
