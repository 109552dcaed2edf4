// The build passes the version of its project line as GRAVO_VERSION, to this
// file alone, so that a new version rebuilds nothing else.
#include "core/version.h"

#ifndef GRAVO_VERSION
#error "GRAVO_VERSION is set by the build"
#endif

namespace gravo {

const std::string& VERSION() {
    static const std::string version = GRAVO_VERSION;
    return version;
}

}  // namespace gravo
