// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The shared libraries this process has loaded whose file names contain `part`.
std::vector<std::string> loadedLibrariesNamed(const char *part);
