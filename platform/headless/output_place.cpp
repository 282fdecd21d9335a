/*
 * Decides where a script's output goes and whether it may go there. A relative path is first
 * joined to the output folder, and the joined path is then resolved and compared with that folder
 * and the allowed ones.
 */
#include "platform/headless/output_place.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path resolved(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path.empty() ? "." : path, error);
    // The weak form accepts a file that does not exist yet.
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

// Whether `file` lies below `folder` (not the folder itself).
bool inside(const fs::path& file, const fs::path& folder) {
    auto f = folder.begin();
    auto p = file.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        // Whole names are compared, so /output/a.png is not inside /out.
        if (p == file.end() || *f != *p) return false;
    }
    return p != file.end() && !p->empty();
}

}  // namespace

std::string output_file(const OutputPlace& place, const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute() || place.folder.empty() || place.folder == ".") return path;
    return (fs::path(place.folder) / p).string();
}

std::string output_path_problem(const OutputPlace& place, const std::string& path) {
    if (place.any_path) return {};
    // The check judges the same joined path that output_file returns: with folder out, a.png is
    // judged as out/a.png.
    const fs::path file = resolved(output_file(place, path));
    if (inside(file, resolved(place.folder))) return {};
    for (const std::string& folder : place.allowed) {
        if (inside(file, resolved(folder))) return {};
    }
    return path + " is outside the output folder " + place.folder +
           " and the script's own (--output-dir DIR names another, --allow-any-path allows any)";
}
