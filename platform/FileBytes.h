#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Files the operator chooses, or that the program keeps, read and written the
// way a careful desktop tool does: only regular files are opened (a FIFO, a
// device, a socket or a folder is refused before anything blocks on it), a
// read never goes beyond what a format can hold, and a file is replaced whole
// only where the operator may write it. No exception leaves these routines.

// Missing: nothing at the path (a loader keeps its defaults).
// Failed: there, but not a regular file, or it cannot be opened or read.
// TooLarge: a regular file longer than its format can hold; nothing is read.
enum class FileRead { Read, Missing, Failed, TooLarge };

// Reads a whole file of at most maxBytes.
FileRead readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes);
// Reads the first maxBytes of a file, or the whole of a shorter one.
FileRead readFileHead(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes);
// True for a regular file (after links); false for anything else or nothing.
bool isRegularFile(const std::string& path);
// The status text for a refused long file: file + " is too large for " + what.
std::string tooLargeText(const std::string& file, const std::string& what);

// A regular file open for reading records where they lie, so a long file is
// never held whole in memory.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Read on success; Missing, or Failed for what is not a regular file or cannot be opened.
    FileRead open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // The size when opened.
    int64_t size() const { return size_; }
    // Reads exactly n bytes at offset; false when fewer are there or the read fails.
    bool readAt(int64_t offset, void* to, size_t n) const;
    void close();
    // Reads what is there at offset, up to n bytes: the count, 0 at the end, -1 on a read error.
    long readSome(int64_t offset, void* to, size_t n) const;

private:
    int fd_ = -1;
    int64_t size_ = 0;
};

// Written: the file now holds bytes. ReadOnly: a file is there that the
// operator may not write (no write permission, a read-only mode, or not a
// regular file); it keeps its content and mode. Failed: the new content could
// not be written; the old file is kept.
enum class FileWrite { Written, ReadOnly, Failed };

// False when a file is at path that the operator may not replace (see ReadOnly).
bool mayReplaceFile(const std::string& path);
// Replaces a file whole: the bytes go to a new file beside it, are flushed to
// the disk, take the old file's mode and are renamed over it; then the folder
// is flushed. A power cut leaves the old file or the new one, never an empty one.
FileWrite replaceFile(const std::string& path, std::span<const uint8_t> bytes);
// The status text for a file the program could not write: "Cannot write   " + file.
std::string cannotWriteText(const std::string& file);

// Appends bytes to the end of an existing regular file, all of them or none:
// a write that comes short (a full disk) cuts the file back to its old size.
// A missing file is not made (Failed); a file the operator may not write is ReadOnly.
FileWrite appendWhole(const std::string& path, std::span<const uint8_t> bytes);

// Test programs only: the disk takes at most bytes more bytes through these
// routines, then a write comes short and fails as on a full disk. A negative
// count lifts the limit (the default).
void limitDiskSpaceForTests(int64_t bytes);
