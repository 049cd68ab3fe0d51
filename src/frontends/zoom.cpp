/*
 * Picks the whole scale for an enlarged area and words the line that reports it.
 */
#include "frontends/zoom.h"

#include <algorithm>
#include <cstdio>

int ZoomScale(int width, int height, int deviceWidth, int deviceHeight, int requested, int limit) {
    if (width <= 0 || height <= 0) return 0;
    int fits = std::min({deviceWidth / width, deviceHeight / height, limit});
    if (fits < 1) return 0;
    // A request above what fits falls back to the largest fit: 5 asked where 3 fits gives 3, as
    // does 0.
    return requested >= 1 && requested <= fits ? requested : fits;
}

std::string ZoomInfo(const std::string& status, double zoom) {
    char scale[32];
    if (zoom >= 1)
        std::snprintf(scale, sizeof scale, "zoom %dx", static_cast<int>(zoom));
    else
        std::snprintf(scale, sizeof scale, "zoom %.2fx", zoom);
    return status.empty() ? std::string(scale) : status + "  | " + scale;
}
