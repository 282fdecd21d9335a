/*
 * Decides where a script's output path lands and whether it may be written. place_of does the work
 * on the name alone and splits the path into a permitted folder, the names below it and the file
 * name. output_path_problem then looks at what is on disk, and OutputWriter::write repeats the
 * split and leaves the decision on an existing file to a callback. Problems travel as message
 * strings, with empty meaning success. The writer keeps only a reference to its OutputPlace, which
 * must outlive it.
 */
#include "platform/headless/output_place.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/live/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// The path as a message shows it: bytes that are not UTF-8 as \xNN.
std::string shown(const std::string& path) {
    if (valid_utf8(path)) return path;
    std::string out;
    for (const unsigned char c : path) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789abcdef";
            // One byte becomes four characters: 0xE9 is shown as \xe9, the high half first.
            out += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        }
    }
    return out;
}

std::string refused(const std::string& path, const std::string& why) { return "refused " + shown(path) + ": " + why; }

bool ends_with(const std::string& text, const std::string& end) {
    // Strictly longer, so a bare ".png" does not count as a name with that ending.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The folder's names, without the empty one a trailing separator leaves.
std::vector<fs::path> parts(const fs::path& path) {
    std::vector<fs::path> out;
    for (const fs::path& part : path) {
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

// Whether `file` lies below `folder`, and the names below it.
bool below(const fs::path& file, const fs::path& folder, std::vector<fs::path>& rest) {
    const std::vector<fs::path> f = parts(folder), p = parts(file);
    // Compares whole names, not characters: /out2/a.png is not below /out. A path equal to the
    // folder is refused too, so after a match `rest` holds at least the file name.
    if (p.size() <= f.size() || !std::equal(f.begin(), f.end(), p.begin())) return false;
    rest.assign(p.begin() + static_cast<std::ptrdiff_t>(f.size()), p.end());
    return true;
}

// Where `path` goes: a folder the person running the program chose and the
// script's names below it. `extension` null takes either kind of file.
std::string place_of(const OutputPlace& place, const std::string& path, const char* extension, FileInFolder& out) {
    if (!valid_utf8(path)) return refused(path, "the name is not valid UTF-8");
    const fs::path p = path_from_utf8(path);
    const std::string name = utf8_of(p.filename());
    if (name.empty()) return refused(path, "it names a folder, not a file");
    // Covers the folders as well as the file name, so ".." can never climb out and even "./a.png"
    // is refused. The root is left out, which keeps a Windows drive's colon from tripping the test
    // below. parts drops empty names, so text[0] exists.
    for (const fs::path& part : parts(p.relative_path())) {
        const std::string text = utf8_of(part);
        if (text[0] == '.') return refused(path, "a name starting with a dot ('" + text + "') is never written");
#ifdef _WIN32
        if (text.find(':') != std::string::npos) return refused(path, "a name with a ':' is never written");
#endif
    }
    if (extension == nullptr && !ends_with(name, ".png") && !ends_with(name, ".json"))
        return refused(path, "the name ends in neither .png (shot) nor .json (state)");
    if (extension != nullptr && !ends_with(name, extension))
        return refused(path, std::string("the name of a ") + (extension == std::string(".png") ? "shot" : "state") +
                                 " file ends in " + extension);
    out = {};
    out.shown = shown(path);
    std::vector<fs::path> rest;
    // On Windows a drive without a slash, as in C:a.png, counts as a root path too and takes the
    // absolute branch.
    if (!p.has_root_path()) {
        out.folder = place.folder.empty() ? "." : place.folder;
        rest = parts(p);
    } else {
        std::error_code error;
        const fs::path absolute = fs::absolute(p, error).lexically_normal();
        std::vector<std::string> bases = {place.folder};
        bases.insert(bases.end(), place.allowed.begin(), place.allowed.end());
        bool found = false;
        for (const std::string& base : bases) {
            const fs::path folder = fs::absolute(path_from_utf8(base.empty() ? "." : base), error).lexically_normal();
            // Each base is tried as spelled and with its links resolved, so a path written either
            // way matches. The first match wins, and the output folder comes before the allowed
            // ones.
            for (const fs::path& form : {folder, fs::weakly_canonical(folder, error)}) {
                if (!found && !form.empty() && below(absolute, form, rest)) {  // empty: it could not be read
                    out.folder = utf8_of(form);
                    found = true;
                }
            }
        }
        if (!found && !place.any_path) {
            return refused(path, "it is outside the output folder " + place.folder +
                                     (place.allowed.empty() ? "" : " and the script's own") +
                                     " (--output-dir DIR names another, --allow-any-path allows any)");
        }
        // With any_path and no matching base, the root itself becomes the folder. Every directory
        // on the way then lands in `below`, where output_path_problem tests each one for links.
        if (!found) {
            out.folder = utf8_of(absolute.root_path());
            rest = parts(absolute.relative_path());
        }
    }
    // For shots/a/b.png the name is b.png and `below` gets shots, then a. `rest` is not empty
    // here: the file name was found non-empty above, and a match leaves at least one name.
    out.name = utf8_of(rest.back());
    rest.pop_back();
    for (const fs::path& part : rest) out.below.push_back(utf8_of(part));
    return {};
}

std::string exists_problem(const std::string& path) {
    return refused(path, "it exists and this run did not write it (--overwrite replaces it)");
}

}  // namespace

bool valid_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = c;
        // The lead byte gives the number of continuation bytes and the first bits of the code.
        // 0x80 to 0xC1 cannot lead (continuation bytes, or overlong two-byte forms), nor can
        // anything above 0xF4. ASCII keeps `more` at 0 and skips the loop.
        if (c >= 0xC2 && c <= 0xDF) more = 1, code = c & 0x1Fu;
        else if (c >= 0xE0 && c <= 0xEF) more = 2, code = c & 0x0Fu;
        else if (c >= 0xF0 && c <= 0xF4) more = 3, code = c & 0x07u;
        else if (c >= 0x80) return false;
        // The sequence is cut off by the end of the text: with E2 82 as the last two bytes, 2 <= 2
        // refuses it before text[i + k] reads past the end.
        if (text.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and past U+10FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

std::string output_path_problem(const OutputPlace& place, const std::string& path) {
    FileInFolder target;
    if (std::string problem = place_of(place, path, nullptr, target); !problem.empty()) return problem;
    // What is there now; the same is looked at again when the file is written.
    std::error_code error;
    // The walk starts below the permitted folder, so that folder may itself be a link; only the
    // names the script chose are tested.
    fs::path at = path_from_utf8(target.folder);
    for (const std::string& name : target.below) {
        at /= path_from_utf8(name);
        // symlink_status reports on the link itself, where status would report on its target and
        // hide it.
        const fs::file_status status = fs::symlink_status(at, error);
        if (fs::is_symlink(status))
            return refused(path, "the folder '" + name + "' is a link (links are not followed)");
        if (!fs::exists(status)) return {};  // told when it is written
    }
    const fs::file_status status = fs::symlink_status(at / path_from_utf8(target.name), error);
    if (fs::is_symlink(status)) return refused(path, "it is a link (links are not followed)");
    if (fs::is_directory(status)) return refused(path, "it is a folder");
    if (fs::exists(status) && !fs::is_regular_file(status)) return refused(path, "it exists and is not a regular file");
    if (fs::exists(status) && !place.overwrite) return exists_problem(path);
    return {};
}

std::string OutputWriter::write(const std::string& path, const char* extension,
                                const std::function<std::string(std::FILE*)>& write) {
    FileInFolder target;
    if (std::string problem = place_of(place_, path, extension, target); !problem.empty()) return problem;
    // Asked about a file already in the way; an empty answer lets it be replaced. Files are
    // recognised by identity, not by name, so a second spelling of a path this run wrote still
    // counts as its own.
    const auto may_replace = [this, &path](const FileIdentity& there) {
        const bool ours = std::find(written_.begin(), written_.end(), there) != written_.end();
        return ours || place_.overwrite ? std::string{} : exists_problem(path);
    };
    FileIdentity written;
    std::string problem = write_new_file(target, may_replace, write, written);
    // Recorded only on success, so a failed write gives no right to replace that file later.
    if (problem.empty()) written_.push_back(written);
    return problem;
}
