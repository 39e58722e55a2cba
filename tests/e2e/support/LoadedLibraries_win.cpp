// SPDX-License-Identifier: MIT
#include "LoadedLibraries.h"

#include <windows.h>
#include <psapi.h>

#include <cstring>

// Walks the modules loaded in the current process and returns the paths that contain part
// anywhere, folder names included, matched case-sensitively; a failed enumeration gives an empty
// list.
std::vector<std::string> loadedLibrariesNamed(const char *part)
{
    HMODULE modules[1024];
    DWORD bytes = 0;
    std::vector<std::string> found;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes))
        return found;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
        char name[MAX_PATH];
        if (GetModuleFileNameA(modules[i], name, MAX_PATH) && std::strstr(name, part))
            found.push_back(name);
    }
    return found;
}
