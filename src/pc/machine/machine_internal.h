// Bookkeeping shared by the emulated devices, not part of their interface.
#pragma once

// A key poll that finds nothing twice in a row, with no retrace poll in
// between, is a busy wait for a key: it then sleeps until input arrives.
void NoteRetracePoll();
