#include "DataPlaces.h"

#include <cstdlib>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string CacheFolder() {
    // The XDG rules ignore a relative path: it would depend on the folder the program runs in.
    std::string base = Environment("XDG_CACHE_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = Environment("HOME");
        if (home.empty() || home.front() != '/')
            return {};
        base = home + "/.cache";
    }
    return base + "/Lexarium";
}
