// SPDX-License-Identifier: MIT
#include "support/PowerLossVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace PowerLoss {

namespace {

// One write or truncate since the file's last sync, with what it replaced, so that it can
// be taken back, and what it wrote, so that it can be played again.
struct Change {
    enum Kind { Write, Truncate } kind = Write;
    sqlite3_int64 offset = 0;      // a write's position; a truncate's new size
    std::vector<char> data;        // what a write wrote
    sqlite3_int64 sizeBefore = 0;  // the file's size before the change
    std::vector<char> replaced;    // the bytes it overwrote (from offset) or cut off (from the new size)
};

struct Watched {
    std::vector<Change> unsynced;
    bool deleted = false;
};

struct State {
    Plan plan;
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs vfs{};
    std::int64_t operations = 0;
    // By path: what matters is a file's content, whichever handle wrote it. Entries stay
    // (a deleted file is only marked), so the handles may point at them.
    std::map<std::string, Watched> files;
};
State state;

// The real file's object lives right behind ours, in the memory SQLite gives xOpen.
struct File {
    sqlite3_file base;
    Watched *watched; // null for files whose loss does not matter (temporary ones)
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};
static_assert(sizeof(File) % alignof(sqlite3_int64) == 0, "the real file's object stays aligned");

File *cast(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

// The restore after a cut writes the files with the system's own calls, on a handle of its
// own that is never closed: on POSIX closing a descriptor would drop the process's locks.
#ifdef _WIN32
using Handle = HANDLE;

Handle openForRestore(const std::string &path)
{
    // SQLite's names are UTF-8; its own handles share reading, writing and deleting.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    return CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool opened(Handle h)
{
    return h != INVALID_HANDLE_VALUE;
}

bool writeAll(Handle h, const std::vector<char> &bytes, sqlite3_int64 offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const sqlite3_int64 at = offset + static_cast<sqlite3_int64>(done);
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xffffffff);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, &position) || n == 0)
            return false;
        done += n;
    }
    return true;
}

bool resize(Handle h, sqlite3_int64 size)
{
    LARGE_INTEGER to;
    to.QuadPart = size;
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

bool writeOut(const char *text, std::size_t length)
{
    DWORD n = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(length), &n, nullptr) && n == length;
}

// As abrupt as a kill: no handler, no flush, no clean-up.
[[noreturn]] void exitNow(int code)
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));
}
#else
using Handle = int;

Handle openForRestore(const std::string &path)
{
    return ::open(path.c_str(), O_RDWR);
}

bool opened(Handle fd)
{
    return fd >= 0;
}

bool writeAll(Handle fd, const std::vector<char> &bytes, sqlite3_int64 offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool resize(Handle fd, sqlite3_int64 size)
{
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool writeOut(const char *text, std::size_t length)
{
    return ::write(STDOUT_FILENO, text, length) == static_cast<ssize_t>(length);
}

[[noreturn]] void exitNow(int code)
{
    ::_exit(code);
}
#endif

bool undo(Handle fd, const Change &c)
{
    if (c.kind == Change::Write) {
        const bool grew = c.sizeBefore < c.offset + static_cast<sqlite3_int64>(c.data.size());
        return (!grew || resize(fd, c.sizeBefore)) && writeAll(fd, c.replaced, c.offset);
    }
    return c.offset < c.sizeBefore ? writeAll(fd, c.replaced, c.offset) : resize(fd, c.sizeBefore);
}

bool redo(Handle fd, const Change &c)
{
    return c.kind == Change::Write ? writeAll(fd, c.data, c.offset) : resize(fd, c.offset);
}

[[noreturn]] void end(const char *text, int code)
{
    std::fflush(stdout);
    // Nothing more can be done about a short write on the way out.
    if (!writeOut(text, std::strlen(text)))
        code = ExitCode + 1;
    exitNow(code);
}

[[noreturn]] void cutPower()
{
    long dropped = 0;
    long kept = 0;
    std::mt19937_64 survives(state.plan.survivorSeed);
    for (auto &[path, file] : state.files) {
        if (file.deleted || file.unsynced.empty())
            continue;
        const Handle fd = openForRestore(path);
        bool restored = opened(fd);
        for (auto c = file.unsynced.rbegin(); restored && c != file.unsynced.rend(); ++c)
            restored = undo(fd, *c);
        for (const Change &c : file.unsynced) {
            if (restored && state.plan.survivorSeed != 0 && survives() % 2 == 0) {
                restored = redo(fd, c);
                ++kept;
            } else {
                ++dropped;
            }
        }
        // A file left as it was would pass for one that survived: the round must not count.
        if (!restored)
            end(("power cut failed on " + path + "\n").c_str(), ExitCode + 1);
    }
    char line[64];
    std::snprintf(line, sizeof line, "power lost %ld %ld\n", dropped, kept);
    end(line, ExitCode);
}

void counted()
{
    if (++state.operations == state.plan.cutAfter)
        cutPower();
}

// What a change is about to replace: the file's size, and its bytes from `from` up to `to`
// or the end, whichever comes first.
int readBefore(sqlite3_file *real, Change &change, sqlite3_int64 from, sqlite3_int64 to)
{
    const int rc = real->pMethods->xFileSize(real, &change.sizeBefore);
    to = std::min(to, change.sizeBefore);
    if (rc != SQLITE_OK || to <= from)
        return rc;
    change.replaced.resize(static_cast<std::size_t>(to - from));
    return real->pMethods->xRead(real, change.replaced.data(), static_cast<int>(to - from), from);
}

// ---------------------------------------------------------------------------------------
// The file methods: writes, truncates and syncs are watched, everything else goes through.

int fileClose(sqlite3_file *f)
{
    // What was not synced stays pending: a file closed before the power goes loses it too.
    return cast(f)->real()->pMethods->xClose(cast(f)->real());
}

int fileRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return cast(f)->real()->pMethods->xRead(cast(f)->real(), buffer, amount, offset);
}

int fileWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    File *file = cast(f);
    sqlite3_file *real = file->real();
    if (!file->watched)
        return real->pMethods->xWrite(real, buffer, amount, offset);
    Change change;
    change.kind = Change::Write;
    change.offset = offset;
    // Without what it replaces a write could not be taken back: it fails instead.
    int rc = readBefore(real, change, offset, offset + amount);
    if (rc == SQLITE_OK)
        rc = real->pMethods->xWrite(real, buffer, amount, offset);
    if (rc != SQLITE_OK)
        return rc;
    const char *bytes = static_cast<const char *>(buffer);
    change.data.assign(bytes, bytes + amount);
    file->watched->unsynced.push_back(std::move(change));
    counted();
    return rc;
}

int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    File *file = cast(f);
    sqlite3_file *real = file->real();
    if (!file->watched)
        return real->pMethods->xTruncate(real, size);
    Change change;
    change.kind = Change::Truncate;
    change.offset = size;
    int rc = readBefore(real, change, size, std::numeric_limits<sqlite3_int64>::max());
    if (rc == SQLITE_OK)
        rc = real->pMethods->xTruncate(real, size);
    if (rc != SQLITE_OK)
        return rc;
    file->watched->unsynced.push_back(std::move(change));
    counted();
    return rc;
}

int fileSync(sqlite3_file *f, int flags)
{
    File *file = cast(f);
    const int rc = file->real()->pMethods->xSync(file->real(), flags);
    if (rc != SQLITE_OK || !file->watched)
        return rc;
    file->watched->unsynced.clear();
    counted();
    return rc;
}

int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return cast(f)->real()->pMethods->xFileSize(cast(f)->real(), size);
}

int fileLock(sqlite3_file *f, int level)
{
    return cast(f)->real()->pMethods->xLock(cast(f)->real(), level);
}

int fileUnlock(sqlite3_file *f, int level)
{
    return cast(f)->real()->pMethods->xUnlock(cast(f)->real(), level);
}

int fileCheckReservedLock(sqlite3_file *f, int *out)
{
    return cast(f)->real()->pMethods->xCheckReservedLock(cast(f)->real(), out);
}

int fileControl(sqlite3_file *f, int op, void *arg)
{
    return cast(f)->real()->pMethods->xFileControl(cast(f)->real(), op, arg);
}

int fileSectorSize(sqlite3_file *f)
{
    return cast(f)->real()->pMethods->xSectorSize(cast(f)->real());
}

int fileDeviceCharacteristics(sqlite3_file *f)
{
    return cast(f)->real()->pMethods->xDeviceCharacteristics(cast(f)->real());
}

int fileShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return cast(f)->real()->pMethods->xShmMap(cast(f)->real(), region, size, extend, out);
}

int fileShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return cast(f)->real()->pMethods->xShmLock(cast(f)->real(), offset, n, flags);
}

void fileShmBarrier(sqlite3_file *f)
{
    cast(f)->real()->pMethods->xShmBarrier(cast(f)->real());
}

int fileShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return cast(f)->real()->pMethods->xShmUnmap(cast(f)->real(), deleteFlag);
}

int fileFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return cast(f)->real()->pMethods->xFetch(cast(f)->real(), offset, amount, out);
}

int fileUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    return cast(f)->real()->pMethods->xUnfetch(cast(f)->real(), offset, p);
}

// Version 3, as the system's own VFS (unix or win32): the shared-memory and memory-map calls
// go through.
const sqlite3_io_methods FileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

// ---------------------------------------------------------------------------------------
// The VFS methods

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = cast(f);
    file->watched = nullptr;
    const int rc = state.real->xOpen(state.real, name, file->real(), flags, outFlags);
    // Without the real file's methods SQLite must not call ours (it would close twice).
    file->base.pMethods = file->real()->pMethods ? &FileMethods : nullptr;
    if (rc == SQLITE_OK && name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        Watched &watched = state.files[name];
        // What a file holds when it is first opened (or created again) counts as synced.
        watched.deleted = false;
        file->watched = &watched;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDirectory)
{
    const int rc = state.real->xDelete(state.real, name, syncDirectory);
    if (rc == SQLITE_OK) {
        if (auto it = state.files.find(name); it != state.files.end()) {
            it->second.deleted = true;
            it->second.unsynced.clear();
        }
    }
    return rc;
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return state.real->xAccess(state.real, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return state.real->xFullPathname(state.real, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return state.real->xDlOpen(state.real, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *out)
{
    state.real->xDlError(state.real, size, out);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return state.real->xDlSym(state.real, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    state.real->xDlClose(state.real, handle);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return state.real->xRandomness(state.real, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return state.real->xSleep(state.real, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *out)
{
    return state.real->xCurrentTime(state.real, out);
}

int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    return state.real->xGetLastError(state.real, size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return state.real->xCurrentTimeInt64(state.real, out);
}

} // namespace

void install(const Plan &plan)
{
    state.plan = plan;
    state.real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs &vfs = state.vfs;
    // Version 2: the system-call overrides of version 3 are for SQLite's own tests.
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + state.real->szOsFile;
    vfs.mxPathname = state.real->mxPathname;
    vfs.zName = "power-loss";
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace PowerLoss
