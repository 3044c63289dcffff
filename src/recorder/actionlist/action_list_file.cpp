#include "recorder/actionlist/action_list.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <string_view>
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

std::string readError(const std::string& path, int err) {
    const std::string file = "The file " + quoted(lastComponent(path)) + " couldn’t be opened";
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return file + " because there is no such file.";
    case EACCES:
    case EPERM:
        return file + " because you don’t have permission to view it.";
    default:
        return file + ".";
    }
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

} // namespace

ReadResult readActionListFile(const std::string& path) {
    ReadResult failed;
    if (path.empty()) {
        failed.alert = kFileNotExist;
        return failed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failed.alert = readError(path, errno);
        return failed;
    }
    // Read straight into a buffer sized by the file's length when it has one, growing on for
    // files that grow or have none (pipes, /proc); not zero-filled first, it is all overwritten.
    struct stat st {};
    std::size_t capacity = 1 << 16;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        capacity = static_cast<std::size_t>(st.st_size) + 1;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) {
            std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity * 2]);
            std::memcpy(bigger.get(), buffer.get(), used);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        const ssize_t r = ::read(fd, buffer.get() + used, capacity - used);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            failed.alert = readError(path, err);
            return failed;
        }
        if (r == 0) {
            break;
        }
        used += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return decodeActionList(std::span<const std::uint8_t>(buffer.get(), used));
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

} // namespace actionlist
