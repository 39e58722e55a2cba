// SPDX-License-Identifier: MIT
#include "LoadedLibraries.h"

#include <cstring>
#include <link.h>

// Walks the loaded objects with dl_iterate_phdr and matches the text against each whole path; the
// callback captures nothing, so its input and results travel through the data pointer.
std::vector<std::string> loadedLibrariesNamed(const char *part)
{
    struct Search {
        const char *part;
        std::vector<std::string> found;
    } search{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found.push_back(info->dlpi_name);
            // Zero continues the walk; another value would end it.
            return 0;
        },
        &search);
    return search.found;
}
