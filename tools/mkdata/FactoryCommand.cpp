/*
 * Runs the factory command and prints its report. RunFactoryCommand reads the factory sources, the
 * key-name sources and the key and protocol tables. It then loads sys02.lib from the output
 * folder, checks the protocol map against it, converts the collection, writes keysData.rif and
 * remote.db, prints the report and checks the written files through CheckWrittenFactoryDb. A
 * DataSourceError thrown anywhere inside ends the command with kExitInput. A write failure gives
 * kExitOutput, and round-trip failures on their own give kExitRoundTrip. PrintFactoryReport turns
 * a FactoryReport into indented lines.
 */
#include "FactoryCommand.h"

#include "DataSourceError.h"
#include "FactoryDbCheck.h"
#include "FactoryKeyNames.h"
#include "FactorySources.h"
#include "FlipperProtocolMap.h"
#include "KeyNameSources.h"
#include "MkdataCommands.h"
#include "SourceDocument.h"
#include "base/FileIo.h"
#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"
#include "engine/ProtocolLibrary.h"

#include <ostream>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

void printCounts(const std::map<std::string, std::int32_t>& counts, std::ostream& out) {
    // A std::map walks its keys in order, so reasons come out sorted by their text, each line
    // giving the count and then the reason.
    for (const auto& [reason, count] : counts)
        out << "    " << count << "  " << reason << '\n';
}

} // namespace

void PrintFactoryReport(const FactoryBuild& build, std::ostream& out) {
    const FactoryReport& r = build.report;
    out << "factory database: " << r.files << " files, " << r.signals << " signals\n";
    out << "  sets mapped: " << r.setsMapped << " (" << build.db.Devices.size() << " device types, "
        << build.db.Brands.size() << " brands, " << build.db.Models.size() << " models)\n";
    out << "  sets left out: " << r.setsLeftOutCount() << '\n';
    printCounts(r.setsLeftOut, out);
    out << "  keys stored: " << r.keysStored << '\n';
    printCounts(r.keysByProtocol, out);
    // The total sums every from-to pair; the pairs follow below it.
    std::int32_t taken = 0;
    for (const auto& [pair, count] : r.takenAsRecognised)
        taken += count;
    out << "  keys stored as recognition gives them: " << taken << '\n';
    printCounts(r.takenAsRecognised, out);
    out << "  keys left out: " << r.keysLeftOutCount() << '\n';
    printCounts(r.keysLeftOut, out);
    // One line per device type: the key names to look at when the key-name table grows.
    std::string device;
    // Keys are "device: name" and sorted, so the names of one device type lie next to each other.
    // A new type starts a line, and the same type goes on after a comma. For example, {"AC: X" 1,
    // "TV: A" 1, "TV: B" 3} prints "names left out on AC: X", then "names left out on TV: A, B
    // (3)".
    for (const auto& [name, count] : r.namesLeftOut) {
        const std::size_t colon = name.find(": ");
        const std::string type = name.substr(0, colon);
        out << (type != device
                    ? (device.empty() ? "" : "\n") + std::string("  names left out on ") + type + ": "
                    : std::string(", "))
            << name.substr(colon + 2) << (count > 1 ? " (" + std::to_string(count) + ")" : "");
        device = type;
    }
    // Closes the last type's line; nothing is printed when no names were left out.
    if (!device.empty()) out << '\n';
    for (const std::string& note : r.setNotes)
        out << "  left out: " << note << '\n';
    // Each new number is printed with its file in quotes, one set per line.
    if (!r.newCodeNumbers.empty()) {
        out << "  code numbers given here (add them to factory/codes.txt to keep them):\n";
        for (const auto& [file, number] : r.newCodeNumbers)
            out << number << "  \"" << file << "\"\n";
    }
}

int RunFactoryCommand(const fs::path& dataSrc, const fs::path& outDataDir, std::ostream& out,
                      std::ostream& err) {
    // The try covers every step, so a source fault from any reader, table or the converter ends as
    // kExitInput.
    try {
        const fs::path folder = dataSrc / "factory";
        const FactorySources sources = ReadFactorySources(folder);
        const KeyNameSources names = ReadKeyNameSources(dataSrc / "keynames");
        const std::string keyTable = (folder / "keynames.txt").string();
        const FactoryKeyNames keyNames(names, ReadSourceFile(keyTable), keyTable);
        const std::string protocolTable = (folder / "protocols.txt").string();
        const FlipperProtocolMap protocols =
            ReadFlipperProtocolMap(ReadSourceFile(protocolTable), protocolTable);

        engine::ProtocolList library;
        const fs::path libraryFile = outDataDir / "sys02.lib";
        if (engine::LoadProtocolLibrary(libraryFile, library) != engine::LibraryLoadResult::Ok) {
            err << libraryFile.string()
                << ": does not load; build the protocol library first (mkdata protocols)\n";
            return kExitInput;
        }
        CheckFlipperProtocolMap(protocols, library);

        const fs::path collection = dataSrc / sources.collection;
        std::error_code ec;
        if (!fs::is_directory(collection, ec)) {
            err << collection.string() << ": not a folder\n";
            return kExitInput;
        }
        const FactoryBuild build = ConvertCollection(sources, protocols, keyNames, library, collection);
        // When no set maps, the report goes to err so the reasons for leaving everything out are
        // seen, and nothing is written.
        if (build.codeSets.empty()) {
            PrintFactoryReport(build, err);
            err << collection.string() << ": no set maps\n";
            return kExitInput;
        }

        fs::create_directories(outDataDir, ec);
        const fs::path keysFile = outDataDir / "keysData.rif";
        const fs::path remoteFile = outDataDir / "remote.db";
        // keysData.rif is written before remote.db, so if remote.db fails, the new keysData.rif
        // already stands.
        if (!base::writeFileAtomic(keysFile, core::WriteKeysDataFile({build.codeSets}))) {
            err << keysFile.string() << ": cannot write the file\n";
            return kExitOutput;
        }
        if (!base::writeFileAtomic(remoteFile, core::WriteRemoteDbFile(build.db, build.version))) {
            err << remoteFile.string() << ": cannot write the file\n";
            return kExitOutput;
        }
        // The report is printed before the check, so its counts appear even when the check fails.
        PrintFactoryReport(build, out);

        // Both lists are printed in full. Faults take precedence over round-trip failures for the
        // exit code, and the written files stay either way.
        const FactoryDbCheck check = CheckWrittenFactoryDb(outDataDir, build, library, names);
        for (const std::string& fault : check.faults)
            err << "self-check failed: " << fault << '\n';
        for (const std::string& failure : check.roundTripFailures)
            err << "self-check failed: " << failure << '\n';
        if (!check.faults.empty()) return kExitOutput;
        if (!check.roundTripFailures.empty()) return kExitRoundTrip;
        out << "mkdata: " << build.codeSets.size() << " code sets in " << keysFile.string() << ", "
            << build.db.Models.size() << " models in " << remoteFile.string() << '\n';
        return kExitOk;
    } catch (const DataSourceError& e) {
        err << e.what() << '\n';
        return kExitInput;
    }
}

} // namespace ir::mkdata
