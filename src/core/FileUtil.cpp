// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileUtil.h"

#include "Errors.h"
#include "HeapPolicy.h"
#include "StrUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

MissingFileReporter gReporter;
long long gFailAfter = -1;
bool gRefuseNewFiles = false;

constexpr size_t kBlockSize = 327676;
// As many links as the system itself follows in one path before it gives up.
constexpr int kMaxLinkHops = 40;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string nativeSeparators(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Writes all bytes to the descriptor's file from its start. A write of new content honours the
// test fault; writing an old content back does not, as it goes into room the file had already.
bool writeAll(int fd, const uint8_t* data, size_t size, bool newContent) {
    size_t done = 0;
    while (done < size) {
        size_t chunk = std::min(kBlockSize, size - done);
        if (newContent && gFailAfter >= 0) {
            if (gFailAfter == 0) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min<size_t>(chunk, size_t(gFailAfter));
            gFailAfter -= (long long)chunk;
        }
        const ssize_t n = ::pwrite(fd, data + done, chunk, off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The whole content of the descriptor's file.
bool readAll(int fd, byteArray& bytes) {
    bytes.clear();
    for (;;) {
        const size_t used = bytes.size();
        bytes.resize(used + kBlockSize);
        const ssize_t n = ::pread(fd, bytes.data() + used, kBlockSize, off_t(used));
        if (n < 0 && errno == EINTR) {
            bytes.resize(used);
            continue;
        }
        bytes.resize(used + size_t(std::max<ssize_t>(n, 0)));
        if (n <= 0)
            return n == 0;
    }
}

// The file a path finally names: symbolic links are followed, a relative target taken from the
// folder of its link. Empty when the links go round in a circle or one cannot be read.
std::string followLinks(std::string path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const fs::path link(path);
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(link, error)))
            return path;
        const fs::path target = fs::read_symlink(link, error);
        if (error)
            return {};
        path = (target.is_absolute() ? target : link.parent_path() / target).string();
    }
    return {};
}

// The folder, not the disk, refused a new file or the rename over the old one.
bool refusedByFolder(int error) {
    return error == EACCES || error == EPERM;
}

// Replaces a file's content through the file itself, for a folder that takes no new file beside
// it. Without a rename the change cannot happen all at once, so the old content is kept aside and
// written back should the new one not go through; room for a longer content is reserved first,
// so that a full disk refuses the save before a byte of the old content is touched. Only a crash
// in the middle of the write can still leave the file mixed.
bool rewriteInPlace(const std::string& path, const byteArray& bytes) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    byteArray old;
    bool ok = readAll(fd, old);
    if (ok && bytes.size() > old.size())
        ok = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0 || errno == EOPNOTSUPP ||
             errno == ENOSYS;
    if (ok) {
        ok = writeAll(fd, bytes.data(), bytes.size(), true) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
             ::fsync(fd) == 0;
        if (!ok && writeAll(fd, old.data(), old.size(), false) && ::ftruncate(fd, off_t(old.size())) == 0)
            ::fsync(fd);
    }
    return (::close(fd) == 0) && ok;
}

} // namespace

byteArray RoomForFileBytes(size_t size) {
    byteArray bytes;
    bytes.reserve(size);
    PreferHugePages(bytes.data(), size);
    return bytes;
}

void SetMissingFileReporter(MissingFileReporter reporter) {
    gReporter = std::move(reporter);
}

int LastBackslashPos(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return int(i);
    return 1;
}

std::string ExtractDrive(const std::string& path) {
    const size_t colon = path.find(':');
    return colon == std::string::npos ? std::string() : path.substr(0, colon + 1);
}

std::string ExtractDirPart(const std::string& path) {
    if (path.empty())
        return {};
    const int last = LastBackslashPos(path);
    size_t first = 0;
    while (first < path.size() && !isSeparator(path[first]))
        ++first;
    if (last <= 3 || first >= path.size())
        return {};
    // Characters strictly between the first separator (1-based first + 1) and the last one.
    const size_t from = first + 1;
    const size_t to = size_t(last) - 1;
    return to > from ? path.substr(from, to - from) : std::string();
}

std::string ExtractFileNameLower(const std::string& path) {
    if (path.empty())
        return {};
    // A bare file name has no separator in front of it: all of it is the name.
    const size_t last = path.find_last_of("\\/");
    return lowerCaseAscii(last == std::string::npos ? path : path.substr(last + 1));
}

std::string ExtractExtLower(const std::string& path) {
    if (path.empty())
        return {};
    const size_t dot = path.find('.');
    return lowerCaseAscii(dot == std::string::npos ? path : path.substr(dot + 1));
}

std::string ExtractNameLower(const std::string& path) {
    if (path.empty())
        return {};
    const std::string name = ExtractFileNameLower(path);
    const long long keep = (long long)name.size() - (long long)ExtractExtLower(path).size() - 1;
    return keep > 0 ? name.substr(0, size_t(keep)) : std::string();
}

std::string ExtractFolder(const std::string& path) {
    const std::string drive = ExtractDrive(path);
    if (!drive.empty()) {
        const size_t first = path.find_first_of("\\/");
        const char separator = first == std::string::npos ? '\\' : path[first];
        return drive + separator + ExtractDirPart(path);
    }
    const size_t last = path.find_last_of("\\/");
    if (last == std::string::npos)
        return ".";
    return path.substr(0, last == 0 ? 1 : last);
}

std::string ResolveBelowAppDir(const std::string& appDir, const std::string& reference) {
    if (!reference.empty() && reference[0] == '\\')
        return nativeSeparators(appDir + reference);
    return nativeSeparators(reference);
}

std::string StoredFileReference(const std::string& appDir, const std::string& path) {
    if (appDir.empty())
        return path;
    std::string folder = appDir;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder += '/';
    if (path.rfind(folder, 0) != 0)
        return path;
    std::string rest = path.substr(folder.size() - 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return rest;
}

std::string MissingFileText(const std::string& path) {
    const std::string name = path.find(':') != std::string::npos ? ExtractFileNameLower(path) : path;
    return name + " - Dosn" + "'" + "t exists  ";
}

bool FileExistsMsg(const std::string& path, const std::string& caption, MessageOwner owner) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return true;
    if (owner != nullptr && !caption.empty() && gReporter)
        gReporter(caption, MissingFileText(path), owner);
    return false;
}

byteArray ReadFileBytes(const std::string& path) {
    if (!FileExistsMsg(path))
        return {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw EInOutError("Cannot open " + path + ": " + std::strerror(errno));
    // Read in blocks straight into the array, sized from the file's length; a file that grows
    // meanwhile, or reports no length (as some system files do), is read to its end all the same.
    struct stat st {};
    const bool sized = ::fstat(::fileno(f), &st) == 0 && st.st_size > 0;
    byteArray bytes = RoomForFileBytes(sized ? size_t(st.st_size) : 0);
    bytes.resize(sized ? size_t(st.st_size) : 0);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            // At the expected end: grow only when there is more to come.
            const int next = std::fgetc(f);
            if (next == EOF)
                break;
            std::ungetc(next, f);
            bytes.resize(used + kBlockSize);
        }
        const size_t n = std::fread(bytes.data() + used, 1, std::min(kBlockSize, bytes.size() - used), f);
        if (n == 0)
            break;
        used += n;
    }
    bytes.resize(used);
    const bool failed = std::ferror(f) != 0;
    const int readErrno = errno;
    if (std::fclose(f) != 0 || failed)
        throw EInOutError("Cannot read " + path + ": " + std::strerror(failed ? readErrno : errno));
    return bytes;
}

bool WriteFileBytes(const std::string& path, const byteArray& bytes, bool overwrite) {
    // A link stays a link: the file it leads to is the one replaced, and the temporary file goes
    // beside that file, so that the rename stays within one folder.
    const std::string file = followLinks(path);
    if (file.empty())
        return false;
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists && (!overwrite || !S_ISREG(st.st_mode)))
        return false;
    std::string tempName = file + ".tmp-XXXXXX";
    int fd = -1;
    if (gRefuseNewFiles)
        errno = EACCES;
    else
        fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return exists && refusedByFolder(errno) && rewriteInPlace(file, bytes);
    // Keep the permissions of the file being replaced.
    ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, bytes.data(), bytes.size(), true) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }
    if (::rename(tempName.c_str(), file.c_str()) != 0) {
        // A folder may let us add a file but not replace one we do not own (the sticky bit).
        const int error = errno;
        ::unlink(tempName.c_str());
        return exists && refusedByFolder(error) && rewriteInPlace(file, bytes);
    }
    // Make the rename itself durable.
    const int dir = ::open(ExtractFolder(file).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace FileUtilTesting {
void FailWritesAfter(long long byteLimit) {
    gFailAfter = byteLimit;
}
void RefuseNewFiles(bool refuse) {
    gRefuseNewFiles = refuse;
}
} // namespace FileUtilTesting

bool ReadWholeFile(const std::string& path, byteArray& bytes, std::string& problem) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        problem = path + (folder ? ": a folder, not a file" : ": no such file");
        return false;
    }
    try {
        bytes = ReadFileBytes(path);
    } catch (const EInOutError& e) {
        problem = e.what();
        return false;
    }
    return true;
}
