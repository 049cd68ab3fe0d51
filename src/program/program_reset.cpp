/*
 * Returns the program to its start by calling five module resets in turn, keeping no state here.
 */
#include "program/program_reset.h"

#include "program/conversion/animation_file.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "program/settings/settings_file.h"
#include "program/textui/screen.h"

void ResetProgram() {
    ResetTextKit();
    // LoadSettings leaves the record untouched when its file cannot be opened, so an earlier run's
    // values would otherwise carry over.
    ResetSettings();
    ResetPcxLoader();
    ResetFrameCapture();
    ResetAnimationFile();
}
