/*
 * Reads and writes files with plain POSIX calls, opening only regular files. InputFile holds a
 * descriptor and its size from openRegular; readBounded uses it to fill a byte vector within a
 * limit for readFileBytes and readFileHead. replaceFile writes a temporary file beside the target,
 * flushes it and renames it over the target. appendWhole cuts the file back when an append fails.
 * Both write through writeSome, which shares the counter that limitDiskSpaceForTests sets.
 */
#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens without blocking: a FIFO opened for reading would otherwise wait for a
// writer. Only a regular file is kept open.
int openRegular(const std::string& path, FileRead& outcome, int64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only a missing path is Missing; a permission error or any other failure is Failed.
        outcome = errno == ENOENT ? FileRead::Missing : FileRead::Failed;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        outcome = FileRead::Failed;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<int64_t>(st.st_size);
    outcome = FileRead::Read;
    return fd;
}

bool readFully(int fd, int64_t offset, uint8_t* to, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, to, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// Reads up to maxBytes + 1 to the end, not trusting the size the system gives:
// a file may grow while it is read, and some report no size at all.
FileRead readBounded(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes, bool headOnly)
{
    bytes.clear();
    InputFile in;
    const FileRead opened = in.open(path);
    if (opened != FileRead::Read)
        return opened;
    // A whole read is refused from the reported size before any byte is read; the check after the
    // loop still catches growth.
    if (!headOnly && static_cast<uint64_t>(in.size()) > maxBytes)
        return FileRead::TooLarge;
    // One byte past maxBytes proves a whole file too long, while a head read stops at maxBytes.
    const uint64_t limit = headOnly ? maxBytes : maxBytes + 1;
    // The reported size plus one lets the read that meets the end fit: a 100-byte file under a
    // 1000-byte limit gets 101 bytes and ends on a read of 0 without growing.
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit, static_cast<uint64_t>(in.size()) + 1)));
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have >= limit)
                break;
            // Grows by half plus 64 KiB, never past limit.
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit, have + (have / 2) + 65536)));
        }
        const ssize_t got = in.readSome(have, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            bytes.clear();
            return FileRead::Failed;
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    // The file grew past maxBytes while it was read.
    if (!headOnly && have > maxBytes) {
        bytes.clear();
        return FileRead::TooLarge;
    }
    return FileRead::Read;
}

} // namespace

InputFile::~InputFile() { close(); }

long InputFile::readSome(int64_t offset, void* to, size_t n) const
{
    for (;;) {
        const ssize_t got = ::pread(fd_, to, n, static_cast<off_t>(offset));
        // Retries only an interrupted read; errors and end of file go back to the caller.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

void InputFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

FileRead InputFile::open(const std::string& path)
{
    // Closes any descriptor from an earlier open first, so reopening does not leak it.
    close();
    FileRead outcome = FileRead::Failed;
    fd_ = openRegular(path, outcome, size_);
    return outcome;
}

bool InputFile::readAt(int64_t offset, void* to, size_t n) const
{
    if (fd_ < 0 || offset < 0)
        return false;
    return readFully(fd_, offset, static_cast<uint8_t*>(to), n);
}

FileRead readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    return readBounded(path, bytes, maxBytes, false);
}

FileRead readFileHead(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    return readBounded(path, bytes, maxBytes, true);
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string tooLargeText(const std::string& file, const std::string& what)
{
    return file + " is too large for " + what;
}

bool mayReplaceFile(const std::string& path)
{
    struct stat st {};
    // A missing path may be created; any other lstat failure refuses.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    // A link is judged by the file it names; a dangling link is refused.
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
        return false;
    // A mode without any write bit is a read-only file even for the administrator.
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

namespace {

int64_t diskSpaceForTests = -1;

// A write as the disk takes it: with a test limit, only what still fits goes
// to the file, and nothing once it is spent.
ssize_t writeSome(int fd, const uint8_t* from, size_t n)
{
    if (diskSpaceForTests < 0)
        return ::write(fd, from, n);
    // A spent limit fails as a full disk does. A write larger than what remains is cut short: with
    // 10 bytes left, a 25-byte write puts 10 and the next fails with ENOSPC.
    if (diskSpaceForTests == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t put = ::write(fd, from, std::min<size_t>(n, static_cast<size_t>(diskSpaceForTests)));
    if (put > 0)
        diskSpaceForTests -= put;
    return put;
}

bool writeAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = writeSome(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 counts as failure, so the loop cannot spin.
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "a.ini" gives ".", "/a.ini" gives "/" and "/etc/a.ini" gives "/etc".
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Flushing the folder makes the rename last; a folder that cannot be opened is skipped.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileWrite replaceFile(const std::string& path, std::span<const uint8_t> bytes)
{
    if (!mayReplaceFile(path))
        return FileWrite::ReadOnly;
    // Through a link the file it names is replaced, not the link.
    std::string target = path;
    // realpath fails for a missing file, and the path is then used as given.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        ::free(real);
    }
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // The temporary file goes in the target's folder, so the rename stays on one file system and
    // replaces the file in one step.
    std::string tmp = target + ".tmp~XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return FileWrite::Failed;
    // mkstemp makes 0600; a new file gets what the operator's umask gives.
    mode_t mode = old.st_mode & 07777;
    if (!existed) {
        // umask can only be read by setting it, so it is set back at once; a umask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close runs first on every path because it leads the condition; any failure removes the
    // temporary file and leaves the old file.
    if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return FileWrite::Failed;
    }
    syncFolder(folderOf(target));
    return FileWrite::Written;
}

std::string cannotWriteText(const std::string& file) { return "Cannot write   " + file; }

FileWrite appendWhole(const std::string& path, std::span<const uint8_t> bytes)
{
    // This check comes before mayReplaceFile, which allows a missing path, so a missing file fails
    // here instead of being created.
    if (!isRegularFile(path))
        return FileWrite::Failed;
    if (!mayReplaceFile(path))
        return FileWrite::ReadOnly;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FileWrite::Failed;
    struct stat st {};
    // The end must match the size fstat gave, which is the length a failed write is cut back to.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(fd, 0, SEEK_END) != st.st_size) {
        ::close(fd);
        return FileWrite::Failed;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        (void)!::ftruncate(fd, st.st_size);
    // close is evaluated before ok, so the descriptor is closed on every path.
    ok = ::close(fd) == 0 && ok;
    return ok ? FileWrite::Written : FileWrite::Failed;
}

void limitDiskSpaceForTests(int64_t bytes) { diskSpaceForTests = bytes; }
