#include "platform/script/script_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/live/file_error.h"
#include "platform/script/recording_header.h"
#ifdef _WIN32
#include "platform/live/windows_errors.h"
#endif

namespace {
constexpr std::size_t chunk_bytes = 65536;

// A script saved by an editor as "UTF-8 with BOM" starts with these three
// bytes. They are refused by name on every machine rather than read as part
// of the first command (which would then be unknown, or on the page, where
// a browser's text decoding drops them, silently accepted).
bool starts_with_byte_order_mark(const std::string& first_line) {
    return first_line.size() >= 3 && first_line.compare(0, 3, "\xEF\xBB\xBF") == 0;
}
constexpr const char* byte_order_mark_problem = "a byte-order mark at its start: save it as UTF-8 without one";

// A file read through a FILE*; a source that cannot seek is copied into an
// unnamed temporary file as it is read, so a second reading finds it there.
struct FileSource {
    std::FILE* file = nullptr;
    // False for standard input, which the destructor then leaves open.
    bool own = false;
    std::FILE* spool = nullptr;  // null for a regular file
    std::uint64_t spooled = 0;
    ~FileSource() {
        if (own && file != nullptr) std::fclose(file);
        if (spool != nullptr) std::fclose(spool);
    }
    // With a spool, an offset below `spooled` is read from the copy, and one equal to it takes new
    // bytes from the source and appends them. A larger offset is refused, since the bytes between
    // were not read yet.
    std::int64_t read_at(std::uint64_t offset, char* into, std::size_t size) {
        std::FILE* from = spool != nullptr && offset < spooled ? spool : file;
        if (spool != nullptr && offset > spooled) {
            errno = EINVAL;
            return -1;
        }
        if (spool == nullptr || from == spool) {
            // Cut at the end of the copy: with 100 bytes spooled, asking for 50 at offset 80
            // answers 20, and the next call at 100 goes on from the source.
            if (spool != nullptr && size > spooled - offset) size = static_cast<std::size_t>(spooled - offset);
            if (fseeko(from, static_cast<off_t>(offset), SEEK_SET) != 0) return -1;
        }
        errno = 0;
        const std::size_t got = std::fread(into, 1, size, from);
        // Bytes that arrived before an error are still handed out; only a read that got nothing
        // answers -1.
        if (got == 0 && std::ferror(from)) {
            if (errno == 0) errno = EIO;
            return -1;
        }
        if (from == file && spool != nullptr && got > 0) {
            // The seek to the end is needed because an earlier read from the copy may have left
            // its position in the middle.
            if (fseeko(spool, 0, SEEK_END) != 0 || std::fwrite(into, 1, got, spool) != got) return -1;
            spooled += got;
        }
        return static_cast<std::int64_t>(got);
    }
};
}  // namespace

ScriptBytes bytes_of(const std::string& text) {
    return [&text](std::uint64_t offset, char* into, std::size_t size) -> std::int64_t {
        if (offset >= text.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, text.size() - offset);
        std::memcpy(into, text.data() + offset, n);
        return static_cast<std::int64_t>(n);
    };
}

ScriptBytes open_script_file(const std::string& path, std::string& problem) {
    auto source = std::make_shared<FileSource>();
    source->file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    source->own = path != "-";
    if (source->file == nullptr) {
#ifdef _WIN32
        // The C library says "No such file" for a name too long: Windows'
        // own code says what it was.
        errno = errno_of_windows_error(_doserrno);
#endif
        problem = file_error_words(file_error_at(path, errno));
        return {};
    }
    struct stat s {};
    if (fstat(fileno(source->file), &s) != 0) {
        problem = std::strerror(errno);
        return {};
    }
    if (S_ISDIR(s.st_mode)) {
        problem = file_error_words(EISDIR);
        return {};
    }
    if (!S_ISREG(s.st_mode)) {
        source->spool = std::tmpfile();
        if (source->spool == nullptr) {
            problem = std::string("no room for a copy of it: ") + std::strerror(errno);
            return {};
        }
    }
    return [source](std::uint64_t offset, char* into, std::size_t size) { return source->read_at(offset, into, size); };
}

ScriptLines::ScriptLines(ScriptBytes bytes, std::uint64_t end, std::uint64_t size_limit)
    : bytes_(std::move(bytes)),
      end_(std::min(end, size_limit + 1)),
      limit_(size_limit),
      chunk_(std::make_unique<char[]>(chunk_bytes)) {}

bool ScriptLines::fill() {
    if (at_end_ || read_ >= end_) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, end_ - read_));
    const std::int64_t got = bytes_(read_, chunk_.get(), want);
    if (got < 0) {
        error_ = ScriptError{0, file_error_words(errno)};
        return false;
    }
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    read_ += static_cast<std::uint64_t>(got);
    chunk_at_ = 0;
    chunk_size_ = static_cast<std::size_t>(got);
    return true;
}

std::string ScriptLines::too_long() const {
    return "the script is longer than " +
           (limit_ >= (1u << 20) ? std::to_string(limit_ >> 20) + " MiB" : std::to_string(limit_) + " bytes") +
           ", the most a script may hold";
}

bool ScriptLines::next(std::string& line) {
    if (error_) return false;
    line.clear();
    bool any = false;
    for (;;) {
        if (chunk_at_ == chunk_size_ && !fill()) break;
        any = true;
        const char* start = chunk_.get() + chunk_at_;
        const std::size_t left = chunk_size_ - chunk_at_;
        const void* newline = std::memchr(start, '\n', left);
        const std::size_t n =
            newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) : left;
        if (std::memchr(start, '\0', n) != nullptr) {
            error_ = ScriptError{line_ + 1, "a NUL byte: this is not a text script"};
            return false;
        }
        // The CR of a CRLF line end is not the line's: a CR that ends what
        // has been read so far may be one, so it is not counted yet.
        std::size_t counted = line.size() + n;
        const char last = n > 0 ? start[n - 1] : line.empty() ? '\0' : line.back();
        if (last == '\r') --counted;
        if (counted > script_line_limit) {
            error_ = ScriptError{line_ + 1, "the line is longer than " + std::to_string(script_line_limit) + " bytes"};
            return false;
        }
        line.append(start, n);
        chunk_at_ += n;
        if (newline != nullptr) {
            ++chunk_at_;
            ++line_;
            consumed_ += line.size() + 1;
            if (consumed_ > limit_) {
                error_ = ScriptError{line_, too_long()};
                return false;
            }
            if (line_ == 1 && starts_with_byte_order_mark(line)) {
                error_ = ScriptError{1, byte_order_mark_problem};
                return false;
            }
            if (line_ == 1) recording_ = parse_recording_header(line).has_value();
            return true;
        }
    }
    if (error_ || !any || line.empty()) return false;
    if (line.size() > script_line_limit) {  // a CR that ended the file was no CRLF's
        error_ = ScriptError{line_ + 1, "the line is longer than " + std::to_string(script_line_limit) + " bytes"};
        return false;
    }
    // The end came inside a line.
    if (read_ >= end_ && end_ > limit_) {
        error_ = ScriptError{line_ + 1, too_long()};
        return false;
    }
    ++line_;
    if (line_ == 1 && starts_with_byte_order_mark(line)) {
        error_ = ScriptError{1, byte_order_mark_problem};
        return false;
    }
    if (line_ == 1) recording_ = parse_recording_header(line).has_value();
    if (recording_) {
        dropped_ = line_;
        return false;
    }
    consumed_ += line.size();
    return true;
}

std::string script_error_text(const std::string& name, const ScriptError& e) {
    if (e.line == 0) return "cannot read " + name + ": " + e.message;
    return name + ":" + std::to_string(e.line) + ": " + e.message;
}
