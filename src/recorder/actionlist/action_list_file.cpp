#include "recorder/actionlist/action_list.h"

#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <new>
#include <signal.h>
#include <stdexcept>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace actionlist {

namespace {

std::string lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string quoted(const std::string& name) {
    return "“" + name + "”";
}

// "The file “NAME” couldn’t be opened", then the reason when there is one.
std::string fileCannotBeOpened(const std::string& path, std::string_view because = {}) {
    std::string text = "The file " + quoted(lastComponent(path)) + " couldn’t be opened";
    if (!because.empty()) {
        text += ' ';
        text += because;
    }
    return text + ".";
}

std::string readError(const std::string& path, int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return fileCannotBeOpened(path, "because there is no such file");
    case EACCES:
    case EPERM:
        return fileCannotBeOpened(path, "because you don’t have permission to view it");
    default:
        return fileCannotBeOpened(path);
    }
}

// What stat says about a file that is not read: only regular files up to the limit are.
std::optional<std::string> unreadable(const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        return readError(path, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        // A pipe, a device or a socket: it may never end, or never answer.
        return fileCannotBeOpened(path, "because it isn’t a regular file");
    }
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        return fileCannotBeOpened(path, "because it is too large");
    }
    return std::nullopt;
}

ReadResult readFile(const std::string& path) {
    ReadResult failed;
    if (path.empty()) {
        failed.alert = kFileNotExist;
        return failed;
    }
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device
    // can do things of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        failed.alert = readError(path, errno);
        return failed;
    }
    if (auto why = unreadable(path, st)) {
        failed.alert = std::move(why);
        return failed;
    }
    // The name may have been swapped since; O_NONBLOCK keeps a FIFO from blocking the open.
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        failed.alert = readError(path, errno);
        return failed;
    }
    if (::fstat(fd.get(), &st) != 0) {
        failed.alert = readError(path, errno);
        return failed;
    }
    if (auto why = unreadable(path, st)) {
        failed.alert = std::move(why);
        return failed;
    }
    // Read straight into a buffer sized by the file's length, one byte over so that a file
    // that grows meanwhile is noticed; it grows on up to one byte past the limit. Not
    // zero-filled first: it is all overwritten.
    const std::size_t ceiling = kMaxFileBytes + 1;
    std::size_t capacity =
        std::min(std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 4096), ceiling);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity == ceiling) {
                failed.alert = fileCannotBeOpened(path, "because it is too large");
                return failed;
            }
            const std::size_t bigger = std::min(capacity * 2, ceiling);
            std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[bigger]);
            std::memcpy(grown.get(), buffer.get(), used);
            buffer = std::move(grown);
            capacity = bigger;
        }
        const ssize_t r = ::read(fd.get(), buffer.get() + used, capacity - used);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            failed.alert = readError(path, errno);
            return failed;
        }
        if (r == 0) {
            break;
        }
        used += static_cast<std::size_t>(r);
    }
    return decodeActionList(std::span<const std::uint8_t>(buffer.get(), used));
}

std::string writeError(const std::string& path, int err) {
    const std::string name = quoted(lastComponent(path));
    const std::string folder = quoted(lastComponent(parentOf(path)));
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return "The folder " + folder + " doesn’t exist.";
    case EACCES:
    case EPERM:
    case EROFS:
        return "You don’t have permission to save the file " + name + " in the folder " + folder +
               ".";
    case ENOSPC:
    case EDQUOT:
        return "The file " + name + " couldn’t be saved because there isn’t enough space.";
    default:
        return "The file " + name + " couldn’t be saved in the folder " + folder + ". (" +
               std::strerror(err) + ")";
    }
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// The process id in a temporary file's name (".NAME.plist.tmp-PID-N"), or none. Only list
// files' temporaries count: another program's leftovers in the same folder are not ours.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    constexpr std::string_view kList = ".plist";
    const auto mark = name.rfind(".tmp-");
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos ||
        mark < 1 + kList.size() || name.substr(mark - kList.size(), kList.size()) != kList) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(mark + 5);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size()) {
        return std::nullopt;
    }
    auto digits = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    long pid = 0;
    for (const char c : rest.substr(0, dash)) {
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves cut off (killed, or a machine that went down) left in
// the folder: only ours, regular, named by a process that is gone, and that no save holds
// locked (a writer in another PID namespace shows a PID that looks gone).
void removeStaleTemporaries(const std::string& dir) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    // Closing the folder closes dirFd.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(dirFd), ::closedir);
    if (!folder) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        const auto pid = temporaryOwner(name);
        if (!pid || *pid == ::getpid() || ::kill(*pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        stale.emplace_back(name);
    }
    for (const std::string& name : stale) {
        const platform::UniqueFd fd(::openat(
            dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Still the file that was looked at, not one put in its place meanwhile.
        struct stat now {};
        if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
}

std::optional<std::string> writeBytes(const std::string& path,
                                      std::span<const std::uint8_t> bytes) {
    // Replace what the path names; a symbolic link keeps pointing at the file it names.
    std::string target = path;
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const bool targetExists = ::stat(target.c_str(), &st) == 0;
    if (targetExists && S_ISDIR(st.st_mode)) {
        return writeError(path, EISDIR);
    }

    const std::string dir = parentOf(target);
    const std::string base = lastComponent(target);
    removeStaleTemporaries(dir);
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(::getpid()), attempt);
        temp = (dir == "/" ? "" : dir) + "/." + base + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return writeError(path, errno);
        }
    }
    if (fd < 0) {
        return writeError(path, EEXIST);
    }
    // Held while the file is written, so that no other save takes it for one left behind.
    ::flock(fd, LOCK_EX | LOCK_NB);
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return writeError(path, err);
    };
    if (targetExists) {
        ::fchmod(fd, st.st_mode & 07777);
    }
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        return abandon(errno);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return writeError(path, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return writeError(path, err);
    }
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

} // namespace

ReadResult readActionListFile(const std::string& path) {
    try {
        return readFile(path);
    } catch (const std::bad_alloc&) {
        // A file is never worth the process: the unsaved recording outlives a failed load.
    } catch (const std::length_error&) {
        // An allocation too large to ask for at all.
    }
    ReadResult failed;
    failed.alert = fileCannotBeOpened(path, "because there isn’t enough memory");
    return failed;
}

std::optional<std::string> writeActionListFile(const std::string& path,
                                               const std::vector<Row>& rows) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = encodeActionList(rows);
    } catch (const std::exception& e) {
        return std::string("The action list couldn’t be archived. (") + e.what() + ")";
    }
    return writeActionListBytes(path, bytes);
}

std::optional<std::string> writeActionListBytes(const std::string& path,
                                                std::span<const std::uint8_t> bytes) {
    try {
        return writeBytes(path, bytes);
    } catch (const std::bad_alloc&) {
        return "The file " + quoted(lastComponent(path)) +
               " couldn’t be saved because there isn’t enough memory.";
    }
}

} // namespace actionlist
