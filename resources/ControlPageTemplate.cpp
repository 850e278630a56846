#include "resources/ControlPageTemplate.h"

namespace bw {

namespace {

constexpr std::string_view kTemplate =
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<META NAME=\"GENERATOR\" Content=\"Microsoft Visual Studio 6.0\">\r\n"
    "<TITLE>Bellwarden - Control Link Menu</TITLE>\r\n"
    "</HEAD>\r\n"
    "<BODY>\r\n"
    "<h1>Bellwarden - <%=call%></h1>\r\n"
    "<a href=\"/\">[Refresh]</a><p>\r\n"
    "<%=msgs%><p>\r\n"
    "<%=status%><p>\r\n"
    "<%=nextevent%><hr>\r\n"
    "<h2>Control Link Menu</h2>\r\n"
    "\r\n"
    "<form method=post action=\"/\">\r\n"
    "<%=checkboxes%><p>\r\n"
    "<input type=radio name=\"CWTest\">Send CW Test<br>\r\n"
    "<input type=radio name=\"evtstop\">Stop Current Event<br>\r\n"
    "<%=eventlist%><p>\r\n"
    "<input type=submit value=\"Submit\">\r\n"
    "</form>\r\n"
    "\r\n"
    "</BODY>\r\n"
    "</HTML>\r\n";

}  // namespace

std::string_view ControlPageTemplate() { return kTemplate; }

}  // namespace bw
