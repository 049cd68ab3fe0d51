// One line of plain words a front end shows beside the emulated screen: what
// the program is doing there and which keys it takes. The program sets it
// through the platform and never learns whether or where it is shown; front
// ends only read it. An empty text has nothing to say.
#pragma once
#include <cstdint>
#include <string>

void SetStatusText(const std::string& text);
// Whether the attached front end shows the text at all (all do but the
// command line's, which powers on and then says it shows none): a program
// that would make a text at every step asks first. A reset says yes.
bool StatusTextShown();
void SetStatusTextShown(bool shown);
const std::string& StatusText();
// Bumped by every change, so a front end redraws only then.
uint32_t StatusTextChanges();

void ResetStatusText();
