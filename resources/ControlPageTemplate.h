// The control page of the web control link: the HTML that the station
// serves at "/", with the placeholders "<%=call%>", "<%=msgs%>",
// "<%=status%>", "<%=nextevent%>", "<%=checkboxes%>" and "<%=eventlist%>"
// that the server fills in. Every line ends with CR LF.
#pragma once

#include <string_view>

namespace bw {

std::string_view ControlPageTemplate();

}  // namespace bw
