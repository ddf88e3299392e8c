/*
 * Turns a folder tree of .ir signal files into factory code sets and the brand, model and device
 * database. Converter::run lists and sorts the .ir files. It converts each file into a MappedSet:
 * the device type comes from the deepest matching folder row, the brand from the brand folder, the
 * model from the file name, and the keys are mapped through the protocol rows and checked by
 * recognising them back. It then gives code numbers and assembles the FactoryBuild. Every file,
 * set and key left out is counted in report_ under its reason, and the report moves into the build
 * at the end. assemble relies on giveCodeNumbers having run first.
 */
#include "FactoryConverter.h"

#include "DataSourceError.h"
#include "FactoryRoundTrip.h"
#include "FlipperIrFile.h"
#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/KeyCareFile.h"

#include <algorithm>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

// 4 << 20 = 4,194,304 bytes; a larger file is left out under the "larger than 4 MiB" reason.
constexpr std::size_t kMaxIrFileBytes = 4u << 20;

// Folder and file names with "_" as blanks, runs of blanks as one, trimmed.
std::string readableName(std::string_view text) {
    // For example, "__Sony__TV_" gives "Sony TV": underscores become blanks, leading and repeated
    // blanks are skipped, and the one trailing blank is popped.
    std::string out;
    for (const char raw : text) {
        const char c = raw == '_' ? ' ' : raw;
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::vector<std::string> pathParts(const std::string& path) {
    // Every '/' splits, and empty parts are kept: "a/b" gives {"a","b"}, "a/" gives {"a",""} and
    // "" gives {""}.
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The file's name without the brand in front ("Samsung_AA59-00484A" of Samsung: "AA59-00484A").
std::string modelNameOf(const std::string& stem, const std::vector<std::string>& brandSpellings) {
    // Underscores are already blanks here. A brand must match the start case-insensitively, be
    // followed by a blank or '-', and leave at least one character; the first spelling that fits
    // wins. "Samsung-AA59" with "SAMSUNG" gives "AA59".
    const std::string name = readableName(stem);
    for (const std::string& brand : brandSpellings) {
        if (brand.empty() || name.size() <= brand.size() + 1) continue;
        const char after = name[brand.size()];
        if (base::equalsIgnoreAsciiCase(std::string_view(name).substr(0, brand.size()), brand) &&
            (after == ' ' || after == '-'))
            return name.substr(brand.size() + 1);
    }
    return name;
}

struct MappedSet {
    std::string file; // relative to the collection, "/" between folders
    std::string deviceType;
    std::string brand;
    std::string model;
    core::FactoryKeys items;
    // Stays 0 until giveCodeNumbers sets it.
    std::int32_t codeNumber = 0;
};

class Converter {
  public:
    Converter(const FactorySources& sources, const FlipperProtocolMap& protocols,
              const FactoryKeyNames& keyNames, engine::ProtocolList& library)
        : sources_(sources), protocols_(protocols), keyNames_(keyNames), roundTrip_(library) {}

    FactoryBuild run(const fs::path& collectionDir) {
        std::vector<std::string> files;
        std::error_code ec;
        // Listing stops at the first error, which then throws. Sorted, relative, "/"-separated
        // paths make duplicate handling and new code numbers the same on every run.
        for (fs::recursive_directory_iterator it(collectionDir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".ir")
                files.push_back(it->path().lexically_relative(collectionDir).generic_string());
        if (ec) throw DataSourceError(collectionDir.string(), 0, "cannot list the collection's folder");
        std::sort(files.begin(), files.end());

        for (const std::string& file : files)
            convertFile(collectionDir, file);
        giveCodeNumbers();
        return assemble();
    }

  private:
    // Counts the set under its reason and keeps a "file: reason" note for the report.
    void leaveOutSet(const std::string& file, const std::string& reason) {
        ++report_.setsLeftOut[reason];
        report_.setNotes.push_back(file + ": " + reason);
    }

    void leaveOutKey(const std::string& reason) { ++report_.keysLeftOut[reason]; }

    const DeviceFolder* deviceFolderOf(const std::vector<std::string>& parts) const {
        // Picks the row whose folder parts are the longest prefix of the file's parts, with at
        // least one part left over for the file. For example, rows "TVs" and
        // "Miscellaneous/Roksan" with "Miscellaneous/Roksan/x.ir": 2 < 3 parts, so the second row
        // matches. On a tie, the earlier row stays.
        const DeviceFolder* best = nullptr;
        std::size_t bestParts = 0;
        for (const DeviceFolder& row : sources_.deviceFolders) {
            const std::vector<std::string> folder = pathParts(row.folder);
            if (folder.size() < parts.size() && folder.size() > bestParts &&
                std::equal(folder.begin(), folder.end(), parts.begin())) {
                best = &row;
                bestParts = folder.size();
            }
        }
        return best;
    }

    void convertFile(const fs::path& collectionDir, const std::string& file) {
        ++report_.files;
        const auto bytes = base::readFileBytes(collectionDir / fs::path(file), kMaxIrFileBytes);
        if (!bytes) return leaveOutSet(file, "unreadable or larger than 4 MiB");
        const FlipperIrFile ir =
            ReadFlipperIrFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // Signals are counted before the header check, so those of a headerless file add to
        // signals but not to keysLeftOut.
        report_.signals += static_cast<std::int32_t>(ir.signals.size());
        if (!ir.header) return leaveOutSet(file, "no \"Filetype: IR signals file\" / \"Version: 1\" header");

        const std::vector<std::string> parts = pathParts(file);
        const DeviceFolder* device = deviceFolderOf(parts);
        if (!device) {
            report_.keysLeftOut["set left out"] += static_cast<std::int32_t>(ir.signals.size());
            return leaveOutSet(file, "no device type for its folder");
        }
        // The brand folder lies below the row's folder; a file right in a row's folder of two or
        // more parts ("Miscellaneous/Roksan") is in the brand folder the row names.
        std::size_t brandAt = pathParts(device->folder).size();
        // For row "TVs", "TVs/Sony/a.ir" gives brandAt 1, "Sony". For the same row, "TVs/a.ir"
        // fails the check below (1 + 2 > 2). For row "Miscellaneous/Roksan",
        // "Miscellaneous/Roksan/a.ir" moves brandAt from 2 to 1, "Roksan".
        if (brandAt + 1 == parts.size() && brandAt >= 2) --brandAt;
        if (brandAt + 2 > parts.size()) {
            report_.keysLeftOut["set left out"] += static_cast<std::int32_t>(ir.signals.size());
            return leaveOutSet(file, "not in a brand folder");
        }

        MappedSet set;
        set.file = file;
        set.deviceType = device->deviceType;
        const std::string& brandFolder = parts[brandAt];
        // A brand-name table entry for the folder takes precedence over its readable name; either
        // way, the result is cut to the brand capacity.
        const auto named = sources_.brandNames.find(brandFolder);
        set.brand = core::CutShortString(named != sources_.brandNames.end() ? named->second
                                                                            : readableName(brandFolder),
                                         core::kBrandNameCapacity);
        const std::string stem = fs::path(parts.back()).stem().string();
        // The model name loses the stored brand or the folder's readable name, whichever matches
        // first.
        set.model = core::CutShortString(modelNameOf(stem, {set.brand, readableName(brandFolder)}),
                                         core::kFactoryModelNameCapacity);
        for (const FlipperSignal& signal : ir.signals)
            mapKey(signal, set);
        // Each key's own reason was already counted by mapKey, so a set without keys adds only its
        // set-level reason.
        if (set.items.empty()) return leaveOutSet(file, "no key maps");

        // Brand and model are compared case-insensitively and the device type exactly. Since files
        // are sorted, the earlier path keeps the set and the later one's keys count as "set left
        // out".
        for (const MappedSet& other : sets_)
            if (base::equalsIgnoreAsciiCase(other.brand, set.brand) &&
                base::equalsIgnoreAsciiCase(other.model, set.model) && other.deviceType == set.deviceType) {
                report_.keysLeftOut["set left out"] += static_cast<std::int32_t>(set.items.size());
                return leaveOutSet(file, "the same brand, model and device type as " + other.file);
            }
        ++report_.setsMapped;
        report_.keysStored += static_cast<std::int32_t>(set.items.size());
        for (const core::FactoryKey& item : set.items)
            ++report_.keysByProtocol[item.ProtocolId];
        sets_.push_back(std::move(set));
    }

    void mapKey(const FlipperSignal& signal, MappedSet& set) {
        // The checks run in this order: the signal's own fault, a key name known for the device
        // type, a KeyID not already taken in this set, then the protocol rows.
        if (!signal.fault.empty()) return leaveOutKey(signal.fault);
        const auto keyId = keyNames_.keyIdOf(signal.name, set.deviceType);
        if (!keyId) {
            ++report_.namesLeftOut[set.deviceType + ": " + NormalizedKeyName(signal.name)];
            return leaveOutKey("key name names no key of its device type");
        }
        if (std::any_of(set.items.begin(), set.items.end(),
                        [&](const core::FactoryKey& item) { return item.KeyIndex == *keyId; }))
            return leaveOutKey("an earlier key of the set has its KeyID");
        const std::vector<ProtocolRow>* rows = protocols_.find(signal.protocol);
        if (!rows || rows->empty()) return leaveOutKey("protocol " + signal.protocol + " has no row");

        bool applies = false;
        // The first row that takes the address and command and stores a key ends the search. A key
        // is stored as given when it is recognised back as itself. Otherwise it is stored in its
        // recognised form, when that form is storable, gives the same wave and round-trips itself.
        for (const ProtocolRow& row : *rows) {
            const auto values = row.valuesFor(signal.address, signal.command);
            if (!values) continue;
            applies = true;
            const RecognisedKey back = roundTrip_.recognise(row.protocolId, *values);
            if (back.is(row.protocolId, *values)) return store(set, *keyId, row.protocolId, *values);
            std::vector<std::uint32_t> backValues;
            if (back.recognised && StoredValues(back.values, backValues) &&
                roundTrip_.sameWave(row.protocolId, *values, back.protocolId, backValues) &&
                roundTrip_.roundTrips(back.protocolId, backValues)) {
                ++report_.takenAsRecognised[row.protocolId + " -> " + back.protocolId];
                return store(set, *keyId, back.protocolId, backValues);
            }
        }
        // "no row takes" is the reason only when every row refused the values; otherwise it is
        // "not recognised back".
        if (!applies) return leaveOutKey(signal.protocol + ": no row takes its address and command");
        leaveOutKey(signal.protocol + ": not recognised back");
    }

    static void store(MappedSet& set, std::uint8_t keyId, const std::string& protocolId,
                      const std::vector<std::uint32_t>& values) {
        // Values are copied into Params from its first slot on, so values must not hold more than
        // Params has slots.
        core::FactoryKey& item = set.items.emplace_back();
        item.ProtocolId = protocolId;
        item.KeyIndex = keyId;
        std::copy(values.begin(), values.end(), item.Params.begin());
    }

    void giveCodeNumbers() {
        // next starts above the highest number in codes.txt. For example, numbers 5 and 12 give
        // next 13. Listed files keep their numbers; the others take 13, 14 and so on in file
        // order, and each is reported.
        std::int32_t next = 1;
        for (const auto& [file, number] : sources_.codeNumbers)
            next = std::max(next, number + 1);
        for (MappedSet& set : sets_) {
            if (const auto it = sources_.codeNumbers.find(set.file); it != sources_.codeNumbers.end()) {
                set.codeNumber = it->second;
                continue;
            }
            // Running past kMaxFactoryCodeNumber stops the whole build.
            if (next > kMaxFactoryCodeNumber)
                throw DataSourceError(set.file, 0, "no code number is left above those of codes.txt");
            set.codeNumber = next++;
            report_.newCodeNumbers.emplace_back(set.file, set.codeNumber);
        }
    }

    FactoryBuild assemble() {
        FactoryBuild build;
        build.version = sources_.version;
        std::vector<const MappedSet*> order;
        for (const MappedSet& set : sets_)
            order.push_back(&set);

        // Code sets come out in code-number order.
        std::sort(order.begin(), order.end(),
                  [](const MappedSet* a, const MappedSet* b) { return a->codeNumber < b->codeNumber; });
        for (const MappedSet* set : order)
            build.codeSets.push_back({set->codeNumber, set->items});

        // Device types in the order factory.txt gives them, those without a model left out.
        std::vector<std::string> types;
        for (const std::string& type : sources_.deviceTypes)
            if (std::any_of(sets_.begin(), sets_.end(),
                            [&](const MappedSet& s) { return s.deviceType == type; }))
                types.push_back(type);
        for (const std::string& type : types)
            build.db.Devices.push_back({type});

        const auto lowerThan = [](const std::string& a, const std::string& b) {
            return base::toLowerAscii(a) < base::toLowerAscii(b);
        };
        // The stable sort over the code-number order sorts by brand, then model (both
        // case-insensitive), then device type; full ties keep code-number order.
        std::stable_sort(order.begin(), order.end(), [&](const MappedSet* a, const MappedSet* b) {
            if (!base::equalsIgnoreAsciiCase(a->brand, b->brand)) return lowerThan(a->brand, b->brand);
            if (!base::equalsIgnoreAsciiCase(a->model, b->model)) return lowerThan(a->model, b->model);
            return a->deviceType < b->deviceType;
        });
        for (const MappedSet* set : order) {
            // Brands are merged only when they are adjacent and match case-insensitively. Each
            // brand keeps the spelling of its first set and the index of its first model.
            if (build.db.Brands.empty() ||
                !base::equalsIgnoreAsciiCase(build.db.Brands.back().Name, set->brand))
                build.db.Brands.push_back({set->brand, static_cast<std::int32_t>(build.db.Models.size())});
            core::FactoryModel& model = build.db.Models.emplace_back();
            model.BrandIndex = static_cast<std::int32_t>(build.db.Brands.size() - 1);
            model.Name = set->model;
            // The device index is the set's position in the filtered types list, which matches
            // Devices.
            model.DeviceIndex = static_cast<std::uint16_t>(
                std::find(types.begin(), types.end(), set->deviceType) - types.begin());
            model.CodeNumber = static_cast<std::uint16_t>(set->codeNumber);
        }
        // One search-key entry per model, only sized here.
        build.db.SearchKeys.resize(build.db.Models.size());
        // The report is moved out, so a Converter builds only once.
        build.report = std::move(report_);
        return build;
    }

    const FactorySources& sources_;
    const FlipperProtocolMap& protocols_;
    const FactoryKeyNames& keyNames_;
    FactoryRoundTrip roundTrip_;
    std::vector<MappedSet> sets_;
    FactoryReport report_;
};

} // namespace

std::int32_t FactoryReport::setsLeftOutCount() const {
    // Total sets left out over all reasons.
    std::int32_t count = 0;
    for (const auto& [reason, n] : setsLeftOut)
        count += n;
    return count;
}

std::int32_t FactoryReport::keysLeftOutCount() const {
    // Total keys left out over all reasons, including "set left out".
    std::int32_t count = 0;
    for (const auto& [reason, n] : keysLeftOut)
        count += n;
    return count;
}

FactoryBuild ConvertCollection(const FactorySources& sources, const FlipperProtocolMap& protocols,
                               const FactoryKeyNames& keyNames, engine::ProtocolList& library,
                               const fs::path& collectionDir) {
    // A new Converter per call, so no report or set carries over between collections.
    return Converter(sources, protocols, keyNames, library).run(collectionDir);
}

} // namespace ir::mkdata
