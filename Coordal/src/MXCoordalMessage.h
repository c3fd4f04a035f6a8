#pragma once
// Messages to the operator go to the handler the host program installed
// (CoordalSetMessageHandler), or to standard error when there is none.
#include <string>

void MXCoordalShowMessage(const std::string& text, const std::string& caption);
