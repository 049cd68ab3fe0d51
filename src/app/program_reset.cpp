/*
 * Calls each part's own reset in turn, so one call covers all four.
 */
#include "app/program_reset.h"

#include "conversion/frame_capture.h"
#include "conversion/pcx_loader.h"
#include "settings/settings_file.h"
#include "textui/screen.h"

void ResetProgram() {
    ResetTextKit();
    ResetSettings();
    ResetPcxLoader();
    ResetFrameCapture();
}
