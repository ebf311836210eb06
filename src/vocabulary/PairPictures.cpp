// SPDX-License-Identifier: GPL-3.0-or-later
#include "PairPictures.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace PairPictures {

namespace {

// Stores pictures in a language file's sibling ".pictures" folder and converts between full paths
// and the references pairs keep. StoreCopy and StoreBytes choose a name with SafeStem and, for
// copies, check the content with IsPictureData and take safeExtension. storeNew then creates the
// folder and pairs FreePath with writeNew, which refuses any existing file, until a write
// succeeds. ReferenceTo turns the stored path into a reference, and ResolvedPath maps a reference
// back to a full path; no state is shared beyond the file system.
fs::path pathOf(const std::string& text) {
    return fs::path(text);
}

// The folder a path lies in, without a trailing separator.
fs::path parentOf(const std::string& file) {
    // The path is made absolute and normalized first, so "a/../b/x.lang" gives the current
    // folder's "b".
    fs::path parent = fs::absolute(pathOf(file)).lexically_normal().parent_path();
    return parent;
}

// Writes the bytes as a file that did not exist: O_EXCL makes sure a file made meanwhile (by
// another window, another program) is never written over.
bool writeNew(const fs::path& path, std::string_view bytes) {
    // With O_CREAT, O_EXCL fails with EEXIST on any existing name, a symlink included; storeNew
    // reads that errno to decide whether to try another name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a zero return or any other error ends the loop with
        // done short of the size.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // fsync runs only after a complete write; a short write, failed fsync or failed close unlinks
    // the file so no partial picture stays behind.
    const bool whole = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !whole) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Stores the bytes under the first free name of the stem; a name taken between the look and the
// write is passed over too.
std::optional<std::string> storeNew(std::string_view bytes, const std::string& stem, std::string_view extension,
                                    const std::string& langFile) {
    const std::string folder = FolderOf(langFile);
    std::error_code error;
    // The error is ignored on purpose: the is_directory check that follows decides whether the
    // folder is usable.
    fs::create_directories(pathOf(folder), error);
    if (!fs::is_directory(pathOf(folder)))
        return std::nullopt;
    // EEXIST means another writer took the name after FreePath looked, so the loop looks again;
    // any other error ends it at once, and 100 collisions also give none.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = FreePath(folder, stem, extension);
        if (writeNew(pathOf(path), bytes))
            return ReferenceTo(path, langFile);
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// The source's extension in lower case, kept to letters and digits so that it adds nothing a
// reference could not hold.
std::string safeExtension(const fs::path& path) {
    // "Photo.JPEG" gives ".jpeg" and "x.t@r" gives ".tr"; at most eight characters follow the dot,
    // and a source with no usable characters gives an empty extension.
    std::string extension = ".";
    for (const char c : path.extension().string())
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 && extension.size() < 9)
            extension += char(std::tolower(static_cast<unsigned char>(c)));
    return extension.size() > 1 ? extension : std::string();
}

} // namespace

std::string FolderOf(const std::string& langFile) {
    const fs::path file = pathOf(langFile);
    // "dir/Eng_Ger.lang" gives "dir/Eng_Ger.pictures"; a relative language path gives a relative
    // folder.
    return (file.parent_path() / (file.stem().string() + ".pictures")).string();
}

std::string SafeStem(std::string_view text, std::string_view fallback) {
    static constexpr size_t kMaxLength = 40;
    UErrorCode status = U_ZERO_ERROR;
    // The transliterator is built once; if it cannot be created, non-ASCII bytes fail isalnum and
    // become '_' runs instead.
    static const std::unique_ptr<icu::Transliterator> toAscii(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    if (toAscii)
        toAscii->transliterate(unicode);
    std::string ascii;
    unicode.toUTF8String(ascii);
    std::string name;
    for (const char c : ascii) {
        // "Grüße, Welt!" transliterates to "Grusse, Welt!" and becomes "Grusse_Welt".
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
        // A run of other characters gives one '_', and none at either end.
        if (kept)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    // The cut comes before the trailing '_' removal, so a cut just after a '_' still drops it.
    if (name.size() > kMaxLength)
        name.resize(kMaxLength);
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string(fallback) : name;
}

std::string FreePath(const std::string& folder, const std::string& stem, std::string_view extension) {
    const std::string base = (pathOf(folder) / stem).string();
    std::string path = base + std::string(extension);
    std::error_code error;
    // is_symlink also catches a dangling link that exists reports as absent. Names go "haus.png",
    // then "haus_2.png", then "haus_3.png".
    for (int n = 2; fs::exists(pathOf(path), error) || fs::is_symlink(pathOf(path), error); ++n)
        path = base + "_" + std::to_string(n) + std::string(extension);
    return path;
}

std::string ReferenceTo(const std::string& picturePath, const std::string& langFile) {
    const fs::path picture = fs::absolute(pathOf(picturePath)).lexically_normal();
    // For "/d/E.lang" and "/d/E.pictures/h.png" this gives "E.pictures/h.png"; a path starting
    // with ".." or an empty result falls back to the full path.
    const fs::path relative = picture.lexically_relative(parentOf(langFile));
    if (relative.empty() || *relative.begin() == "..")
        return picture.string();
    return relative.generic_string();
}

std::string ResolvedPath(std::string_view reference, const std::string& langFile, const std::string& appDir) {
    if (reference.empty())
        return {};
    std::string path(reference);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The original reference is tested because path already has '/' in place of '\'; "\pics\a.png"
    // resolves to appDir/pics/a.png.
    if (reference.front() == '\\')
        return (pathOf(appDir) / path.substr(1)).lexically_normal().string();
    if (path.front() == '/')
        return path;
    return (parentOf(langFile) / path).lexically_normal().string();
}

bool IsPictureData(std::string_view bytes) {
    // The size check comes first, so input shorter than a signature never matches it.
    const auto starts = [bytes](std::string_view magic, size_t at = 0) {
        return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
    };
    if (starts("\x89PNG\r\n\x1a\n") || starts("\xff\xd8\xff") || starts("GIF87a") || starts("GIF89a") ||
        (starts("RIFF") && starts("WEBP", 8)) || starts("BM") || starts(std::string_view("II*\0", 4)) ||
        starts(std::string_view("MM\0*", 4)))
        return true;
    // SVG is XML text: an optional byte order mark and blanks, then markup naming an <svg> root.
    std::string_view text = bytes.substr(0, 4096);
    // Only the first 4096 bytes are searched, and "<svg" is matched with its case as written.
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<' && text.find("<svg") != std::string_view::npos;
}

bool IsPictureFile(const std::string& path) {
    std::ifstream in(pathOf(path), std::ios::binary);
    // An unreadable or empty file leaves head empty, which matches no signature and finds no
    // markup.
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    return IsPictureData(head);
}

std::optional<std::string> StoreCopy(const std::string& sourcePath, const std::string& langFile) {
    const fs::path source = fs::absolute(pathOf(sourcePath)).lexically_normal();
    std::error_code error;
    // Only a file directly in the picture folder is reused; a missing folder makes equivalent
    // fail, and the file is copied.
    if (fs::equivalent(source.parent_path(), pathOf(FolderOf(langFile)), error))
        return ReferenceTo(source.string(), langFile);
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !IsPictureData(bytes))
        return std::nullopt;
    return storeNew(bytes, SafeStem(source.stem().string(), "picture"), safeExtension(source), langFile);
}

std::optional<std::string> StoreBytes(std::string_view bytes, std::string_view stem, std::string_view extension,
                                      const std::string& langFile) {
    // Unlike StoreCopy, the content is not checked and the extension is used as given.
    return storeNew(bytes, SafeStem(stem, "picture"), extension, langFile);
}

} // namespace PairPictures
