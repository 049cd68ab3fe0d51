// One line of plain words a front end shows beside the emulated screen: what
// the program is doing there and which keys it takes. The program sets it
// through the platform and never learns whether or where it is shown; front
// ends only read it. An empty text has nothing to say.
#pragma once
#include <cstdint>
#include <string>

void SetStatusText(const std::string& text);
const std::string& StatusText();
// Bumped by every change, so a front end redraws only then.
uint32_t StatusTextChanges();

void ResetStatusText();
