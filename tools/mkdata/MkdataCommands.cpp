/*
 * Runs the two builder commands over the library image and text converters. The protocols command
 * reads every *.txt file of a folder, in file-name order, into one LibrarySource. It builds and
 * deflates that source into the system library and also writes an empty user library. It then
 * reloads both through the engine loader and checks that the system library's text form rebuilds
 * the same inflated bytes; if asked, it also runs the encode/decode round trip. The dump command
 * inflates a library, prints its text form, and notes when that text would not rebuild the file
 * byte for byte. Failures map onto the ExitCode values.
 */
#include "MkdataCommands.h"

#include "LibraryImage.h"
#include "ProtocolTextReader.h"
#include "ProtocolTextWriter.h"
#include "SelfCheck.h"
#include "base/Compression.h"
#include "base/FileIo.h"
#include "engine/ProtocolLibrary.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

// Reading cap for each source text: 16 << 20 = 16777216 bytes.
constexpr std::size_t kMaxSourceFile = 16u << 20;
// Only the source file with exactly this name is read with the last ReadProtocolText argument set
// to true.
constexpr const char* kLibrarySourceName = "library.txt";
constexpr const char* kSystemLibraryName = "sys02.lib";
// The user library is always written with a name and no entries.
constexpr const char* kUserLibraryName = "MyProtocol.lib";

// Copies the bytes as they are into a string, with no change of encoding.
std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads at most twice kMaxInflatedLibrary compressed bytes. It answers nullopt with a message in
// error when the file cannot be read, or when it does not inflate as one complete zlib stream
// within kMaxInflatedLibrary.
std::optional<std::vector<std::uint8_t>> inflateLibraryFile(const fs::path& file, std::string& error) {
    const auto bytes = base::readFileBytes(file, 2 * engine::kMaxInflatedLibrary);
    if (!bytes) {
        error = file.string() + ": cannot read the file";
        return std::nullopt;
    }
    base::InflateResult inflated = base::inflateAll(*bytes, base::ZFormat::Zlib, engine::kMaxInflatedLibrary);
    if (!inflated.ok()) {
        error = file.string() + ": not a protocol library (no complete zlib stream)";
        return std::nullopt;
    }
    return std::move(inflated.data);
}

// Empty when the library's text form builds the same bytes again, else why not.
std::string textRoundTripFault(std::span<const std::uint8_t> inflated, const std::string& label) {
    // The chain is: inflated image, then LibrarySource, then text, then LibrarySource again, then
    // image. Any exception thrown along the way, in either direction, becomes the fault text, so a
    // read error also counts as a failed round trip.
    try {
        const std::string text = WriteProtocolText(ReadLibraryImage(inflated));
        LibrarySource again;
        // Passes true, the flag the protocols command gives only to library.txt, because this
        // single text holds the whole library.
        ReadProtocolText(text, label, again, true);
        const std::vector<std::uint8_t> rebuilt = BuildLibraryImage(again);
        // The four-iterator std::equal also compares lengths, so a shorter or longer rebuild
        // counts as different.
        if (!std::equal(rebuilt.begin(), rebuilt.end(), inflated.begin(), inflated.end()))
            return "its text form builds different bytes";
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Answers the first fault found, or empty. The system library must load with as many entries as
// the source, in the same order by protocolId, and each loaded format must have symbols. The user
// library must load with no entries. Last, the system file's text form must rebuild its bytes.
std::string selfCheck(const fs::path& outDir, const LibrarySource& library) {
    const fs::path system = outDir / kSystemLibraryName;
    engine::ProtocolList loaded;
    if (engine::LoadProtocolLibrary(system, loaded) != engine::LibraryLoadResult::Ok)
        return system.string() + ": does not load";
    if (loaded.size() != library.entries.size())
        return system.string() + ": loads " + std::to_string(loaded.size()) + " protocols instead of " +
               std::to_string(library.entries.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const EntrySource& source = library.entries[i];
        const std::string& id = source.format->root().protocol().protocolId;
        if (loaded[i].format->root().protocol().protocolId != id)
            return system.string() + ": entry " + std::to_string(i) + " is not " + id;
        if (loaded[i].format->symbols.empty())
            return source.place.file + ":" + std::to_string(source.place.line) + ": " + id +
                   " has no symbols once loaded (the decoder would refuse it)";
    }

    const fs::path user = outDir / kUserLibraryName;
    if (engine::LoadProtocolLibrary(user, loaded) != engine::LibraryLoadResult::Ok || !loaded.empty())
        return user.string() + ": does not load as an empty library";

    std::string error;
    // Inflates the file from disk rather than the image in memory, so the check also covers
    // deflating and writing.
    const auto inflated = inflateLibraryFile(system, error);
    if (!inflated) return error;
    if (std::string fault = textRoundTripFault(*inflated, system.string() + " (as text)"); !fault.empty())
        return system.string() + ": " + fault;
    return {};
}

bool writeLibrary(const fs::path& file, const LibrarySource& library, std::ostream& err) {
    // BuildLibraryImage can throw LibraryImageError, which is not caught here and reaches the
    // caller. A write failure is reported to err and answers false.
    if (base::writeFileAtomic(file, engine::DeflateProtocolLibrary(BuildLibraryImage(library)))) return true;
    err << file.string() << ": cannot write the file\n";
    return false;
}

} // namespace

int RunProtocolsCommand(const fs::path& sourceDir, const fs::path& outDir, std::ostream& out,
                        std::ostream& err, bool roundTripCheck) {
    // Uses the error_code overloads so a missing or unreadable folder gives an input error instead
    // of an exception.
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        err << sourceDir.string() << ": not a folder\n";
        return kExitInput;
    }
    std::vector<fs::path> sources;
    // Takes regular files whose extension is exactly ".txt"; other entries are skipped.
    for (const fs::directory_entry& item : fs::directory_iterator(sourceDir, ec))
        if (item.is_regular_file() && item.path().extension() == ".txt") sources.push_back(item.path());
    if (ec) {
        err << sourceDir.string() << ": cannot list the folder\n";
        return kExitInput;
    }
    // Sorts by file name because the order of ReadProtocolText calls sets the order of the library
    // entries; the directory order is not used. The comparison is byte-wise, so "B.txt" sorts
    // before "a.txt".
    std::sort(sources.begin(), sources.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });

    // All sources append into this one library.
    LibrarySource library;
    for (const fs::path& source : sources) {
        const auto bytes = base::readFileBytes(source, kMaxSourceFile);
        if (!bytes) {
            err << source.string() << ": cannot read the file\n";
            return kExitInput;
        }
        try {
            ReadProtocolText(asText(*bytes), source.string(), library,
                             source.filename() == kLibrarySourceName);
        } catch (const ProtocolTextError& e) {
            err << e.what() << '\n';
            return kExitInput;
        }
    }
    if (library.entries.empty()) {
        err << sourceDir.string() << ": no [protocol] in any *.txt file\n";
        return kExitInput;
    }

    // The error from create_directories is not checked here; writing the files below reports its
    // own failure.
    fs::create_directories(outDir, ec);
    LibrarySource userLibrary;
    userLibrary.name = "MyProtocol";
    try {
        // The system library is written first. If that write fails, the user library is not
        // written at all.
        if (!writeLibrary(outDir / kSystemLibraryName, library, err) ||
            !writeLibrary(outDir / kUserLibraryName, userLibrary, err))
            return kExitOutput;
    } catch (const LibraryImageError& e) {
        err << sourceDir.string() << ": " << e.what() << '\n';
        return kExitInput;
    }
    if (const std::string fault = selfCheck(outDir, library); !fault.empty()) {
        err << "self-check failed: " << fault << '\n';
        return kExitOutput;
    }
    // Loads the written file from disk again. The overlap table is always printed; any failure
    // exits with kExitRoundTrip and leaves the written files in place.
    if (roundTripCheck) {
        engine::ProtocolList loaded;
        if (engine::LoadProtocolLibrary(outDir / kSystemLibraryName, loaded) !=
            engine::LibraryLoadResult::Ok) {
            err << "self-check failed: " << (outDir / kSystemLibraryName).string() << ": does not load\n";
            return kExitOutput;
        }
        const RoundTripReport report = CheckRoundTrips(loaded);
        PrintOverlapTable(report, out);
        if (!report.failures.empty()) {
            PrintFailures(report, err);
            err << "self-check failed: " << report.failures.size()
                << " captures do not decode back to their values\n";
            return kExitRoundTrip;
        }
    }
    out << "mkdata: " << library.entries.size() << " protocols in " << (outDir / kSystemLibraryName).string()
        << '\n';
    return kExitOk;
}

// Only an unreadable or non-zlib file, or a damaged image, fails the dump. A text form that does
// not round-trip is only a note, and the exit code stays kExitOk.
int RunDumpCommand(const fs::path& libraryFile, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto inflated = inflateLibraryFile(libraryFile, error);
    if (!inflated) {
        err << error << '\n';
        return kExitInput;
    }
    std::string text;
    try {
        text = WriteProtocolText(ReadLibraryImage(*inflated));
    } catch (const LibraryImageError& e) {
        err << libraryFile.string() << ": " << e.what() << '\n';
        return kExitInput;
    }
    // The header line starts with "#" before the text itself.
    out << "# " << libraryFile.filename().string() << " as protocol source text (mkdata dump)\n" << text;
    // A library another tool wrote may hold bytes the text form does not keep.
    if (const std::string fault = textRoundTripFault(*inflated, "dump"); !fault.empty())
        err << libraryFile.string() << ": note: the text does not build this file byte for byte: " << fault
            << '\n';
    return kExitOk;
}

} // namespace ir::mkdata
