// Load and unload of the shared library: the host has created its QApplication before it loads us.
#include "library/Library.h"

namespace {
__attribute__((constructor)) void onLoad()
{
    library::load();
}

__attribute__((destructor)) void onUnload()
{
    library::unload();
}
} // namespace
