// Mesa keeps a few blocks per process that only the globals of its driver
// modules point to, and it unloads those modules at exit; the leak checker
// then reports the blocks. Keeping the modules mapped for the life of the
// test process lets it see them as reachable. Missing modules are ignored.
#include <dlfcn.h>

namespace {

struct MesaModulesKept
{
    MesaModulesKept()
    {
        const char* const modules[] = {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
        for (const char* module : modules)
            dlopen(module, RTLD_LAZY | RTLD_NODELETE);
    }
};

const MesaModulesKept kept;

} // namespace
