#include "vpscan/io/atomic-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace io {

namespace {

std::string reason_of(int error_number) { return std::strerror(error_number); }

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a path names that is not a regular file, in the words of the refusal.
std::string not_regular(const struct stat& status)
{
    return S_ISDIR(status.st_mode) ? "it names a folder, not a file" : "it is not a regular file";
}

// The file to replace: the path itself, or the file a symbolic link names,
// and its permission bits where it exists (nothing: a new file).
struct target_tp {
    std::string path;
    std::optional<mode_t> mode;
};

// The target of `path`, or nothing with the reason in `error`.
std::optional<target_tp> target_of(const std::string& path, std::string& error)
{
    if (base_of(path).empty()) {
        error = "it names a folder, not a file";
        return std::nullopt;
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return target_tp{path, std::nullopt};  // the folder is tried when the file is made
        error = reason_of(errno);
        return std::nullopt;
    }
    if (S_ISREG(status.st_mode))
        return target_tp{path, status.st_mode & 07777};
    if (!S_ISLNK(status.st_mode)) {
        error = not_regular(status);
        return std::nullopt;
    }
    // Written through the link: the rename must be over the file itself, in
    // its own folder (a rename over the link would replace the link).
    std::vector<char> resolved(PATH_MAX + 1);
    if (!realpath(path.c_str(), resolved.data()) || stat(resolved.data(), &status) != 0) {
        error = errno == ENOENT ? "it is a symbolic link to nothing" : reason_of(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = not_regular(status);
        return std::nullopt;
    }
    return target_tp{resolved.data(), status.st_mode & 07777};
}

// A new file ".NAME.XXXXXX" beside the target, opened for writing, with the
// mode 0666 that the umask reduces as for any new file; -1 with errno set
// when it cannot be made.
int create_temporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Distinct within the process by the counter, between processes by
        // the process id and the clock; O_EXCL settles the rest.
        unsigned long long seed = static_cast<unsigned long long>(getpid()) * 0x9e3779b97f4a7c15ULL
                                  ^ static_cast<unsigned long long>(
                                      std::chrono::steady_clock::now().time_since_epoch().count())
                                  ^ (static_cast<unsigned long long>(counter++) << 40);
        std::string suffix;
        for (int i = 0; i < 6; ++i, seed /= 62)
            suffix += letters[seed % 62];
        name = folder_of(target) + "/." + base_of(target) + "." + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes everything to fd, through interruptions; errno set on failure.
bool write_all(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A stream buffer over a file descriptor that keeps the first failure's
// errno, so that the message names the real reason whatever ran since.
class fd_buffer_tp : public std::streambuf {
public:
    explicit fd_buffer_tp(int fd) : fd_mb{fd}, bytes_mb(1 << 16)
    {
        setp(bytes_mb.data(), bytes_mb.data() + bytes_mb.size());
    }
    int failure() const { return failure_mb; }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        if (failure_mb != 0)
            return false;
        if (!write_all(fd_mb, pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
            failure_mb = errno;
            return false;
        }
        setp(bytes_mb.data(), bytes_mb.data() + bytes_mb.size());
        return true;
    }

    int fd_mb;
    std::vector<char> bytes_mb;
    int failure_mb = 0;
};

}  // namespace

struct atomic_file_tp::parts_tp {
    std::string path;  // as given, for a check just before the rename
    target_tp target;
    std::string temporary;
    int fd = -1;
    std::unique_ptr<fd_buffer_tp> buffer;
    bool committed = false;
};

atomic_file_tp::atomic_file_tp(std::unique_ptr<parts_tp> parts) : parts_mb{std::move(parts)} {}

std::unique_ptr<atomic_file_tp> atomic_file_tp::open(const std::string& path, std::string& error)
{
    std::optional<target_tp> target = target_of(path, error);
    if (!target)
        return nullptr;
    auto parts = std::make_unique<parts_tp>();
    parts->path = path;
    parts->target = std::move(*target);
    parts->fd = create_temporary(parts->target.path, parts->temporary);
    if (parts->fd < 0) {
        error = reason_of(errno);
        return nullptr;
    }
    // A file replaced keeps its mode, as it would under `>`.
    if (parts->target.mode && fchmod(parts->fd, *parts->target.mode) != 0) {
        error = reason_of(errno);
        close(parts->fd);
        unlink(parts->temporary.c_str());
        return nullptr;
    }
    parts->buffer = std::make_unique<fd_buffer_tp>(parts->fd);
    return std::unique_ptr<atomic_file_tp>(new atomic_file_tp(std::move(parts)));
}

atomic_file_tp::~atomic_file_tp()
{
    if (parts_mb->fd >= 0)
        close(parts_mb->fd);
    if (!parts_mb->committed)
        unlink(parts_mb->temporary.c_str());
}

std::streambuf* atomic_file_tp::buffer() { return parts_mb->buffer.get(); }

bool atomic_file_tp::commit(std::string& error)
{
    parts_tp& p = *parts_mb;
    const auto fail = [&](int error_number) {
        error = reason_of(error_number);
        if (p.fd >= 0)
            close(p.fd);
        p.fd = -1;
        unlink(p.temporary.c_str());
        return false;
    };
    if (p.buffer->pubsync() != 0 || p.buffer->failure() != 0)
        return fail(p.buffer->failure() != 0 ? p.buffer->failure() : EIO);
    // On disk before the rename makes it the file.
    if (fsync(p.fd) != 0)
        return fail(errno);
    const int fd = p.fd;
    p.fd = -1;
    if (close(fd) != 0)
        return fail(errno);
    // The path may have become something else while the file was written
    // (hours, for a table): checked again, so that the rename never replaces
    // what is not a regular file.
    std::string refusal;
    const std::optional<target_tp> now = target_of(p.path, refusal);
    if (!now || now->path != p.target.path) {
        if (refusal.empty())
            refusal = "it has changed while it was written";
        error = refusal;
        unlink(p.temporary.c_str());
        return false;
    }
    if (std::rename(p.temporary.c_str(), p.target.path.c_str()) != 0)
        return fail(errno);
    p.committed = true;
    // The rename itself on disk too. It has happened: a folder that cannot
    // be synced (some file systems refuse) leaves the file whole all the same.
    const int folder = ::open(folder_of(p.target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

}  // namespace io
