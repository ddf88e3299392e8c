/*
 * Lists the files with one extension under a folder through a recursive walk, and gives each a
 * '/'-separated name relative to a base. Sorting makes the order the same on every machine.
 */
#include "support/FolderWalk.h"

#include <algorithm>
#include <system_error>

namespace ir::testsupport {

std::vector<std::filesystem::path> filesWithExtension(const std::filesystem::path& root,
                                                      std::string_view extension) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return files;
    // An increment error ends the walk, keeping the files found so far.
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        // An entry whose type can't be read is passed over rather than ending the walk.
        if (!it->is_regular_file(typeError) || typeError) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= extension.size() && name.ends_with(extension)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string relativeName(const std::filesystem::path& file, const std::filesystem::path& base) {
    return file.lexically_relative(base).generic_string();
}

} // namespace ir::testsupport
