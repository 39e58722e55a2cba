// SPDX-License-Identifier: MIT
#include "dlfcn.h"

#include <windows.h>

#include <string>

namespace {

thread_local std::string lastError;
thread_local bool errorPending = false;

void noteFailure(const char *what)
{
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message = what;
    if (text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(size > 0 ? size - 1 : 0, '\0');
        if (size > 1)
            WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
        LocalFree(text);
        message += ": " + utf8;
    }
    lastError = message;
    errorPending = true;
}

} // namespace

extern "C" void *dlopen(const char *file, int /*mode*/)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, file, -1, nullptr, 0);
    std::wstring path(size > 0 ? size : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, file, -1, path.data(), size);
    // A library named by its path finds its own dependencies beside it first, as a program
    // does; a bare name goes through the usual search.
    bool hasFolder = false;
    for (wchar_t &c : path) {
        if (c == L'/')
            c = L'\\';
        hasFolder = hasFolder || c == L'\\';
    }
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    if (!module)
        noteFailure(file);
    return reinterpret_cast<void *>(module);
}

extern "C" void *dlsym(void *handle, const char *name)
{
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
    if (!address)
        noteFailure(name);
    return reinterpret_cast<void *>(address);
}

extern "C" int dlclose(void *handle)
{
    if (FreeLibrary(static_cast<HMODULE>(handle)))
        return 0;
    noteFailure("FreeLibrary");
    return -1;
}

extern "C" char *dlerror(void)
{
    if (!errorPending)
        return nullptr;
    errorPending = false;
    return lastError.data();
}
