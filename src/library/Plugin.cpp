// Unload of the shared library. There is no load routine here: the entry points run the load
// sequence on their first call (library::load), so nothing depends on the order of static
// initializers and no error can unwind through the loader.
#include "library/Library.h"

namespace {
__attribute__((destructor)) void onUnload()
{
    library::unload();
}
} // namespace
