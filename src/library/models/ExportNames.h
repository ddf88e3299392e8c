#pragma once
// Names of exported code files: brand_device_model.txt, made safe so that no name from the web or
// from the user leaves the chosen folder, and never overwriting a file that is already there.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ir::library {

// Path separators, drive colons, control characters and the characters file systems refuse
// become "_"; a part that is only dots becomes underscores too.
std::string safeNamePart(std::string_view text);
// safeNamePart(brand) + "_" + safeNamePart(device) + "_" + safeNamePart(model), without ".txt".
std::string exportBaseName(std::string_view brand, std::string_view device, std::string_view model);
// folder/base.txt, else base0.txt, base01.txt ... up to ten appended digits; nullopt when every
// one of them exists (the caller refuses rather than overwrite).
std::optional<std::filesystem::path>
freeExportPath(const std::filesystem::path& folder, const std::string& base,
               const std::function<bool(const std::filesystem::path&)>& exists);

} // namespace ir::library
