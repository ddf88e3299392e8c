/*
 * Reads keysData.rif and remote.db back through the program's FactoryDb loaders and compares what
 * they hold with the FactoryBuild that was written, gathering text messages rather than throwing.
 * CheckWrittenFactoryDb first compares code numbers, code sets, version and the device, brand and
 * model tables. It then passes the loaded database to checkModels and the loaded code sets to
 * checkRoundTrips. checkModels follows each model through its brand run, code number, display form
 * and KeysOfCode. checkRoundTrips encodes every stored key and recognises it again through
 * FactoryRoundTrip.
 */
#include "FactoryDbCheck.h"

#include "FactoryRoundTrip.h"
#include "core/CodeNumberForm.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "engine/FormatQueries.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

// Gives "(4, 251, 8)" for three values and "()" for none.
std::string valuesText(const std::vector<std::uint32_t>& values) {
    std::ostringstream out;
    out << "(";
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? ", " : "") << values[i];
    out << ")";
    return out.str();
}

void checkModels(const core::FactoryDb& db, const core::KeyNameStore& names,
                 const engine::ProtocolList& library, std::vector<std::string>& faults) {
    const auto& models = db.RemoteDb.Models;
    // Each brand's models form a run that starts at FirstModel and lasts while BrandIndex equals
    // the brand, and seen counts how many runs reach each model. Brands with FirstModel 0 and 2
    // over models of BrandIndex 0, 0, 1 give seen 1, 1, 1. A negative FirstModel reaches nothing.
    std::vector<std::int32_t> seen(models.size(), 0);
    for (std::size_t b = 0; b < db.RemoteDb.Brands.size(); ++b) {
        const std::int32_t first = db.RemoteDb.Brands[b].FirstModel;
        for (std::size_t m = static_cast<std::size_t>(std::max(first, 0));
             first >= 0 && m < models.size() && models[m].BrandIndex == static_cast<std::int32_t>(b); ++m)
            ++seen[m];
    }
    // Code numbers that some model reaches, so the last loop can report code sets that no model
    // uses.
    std::set<std::int32_t> usedCodes;
    for (std::size_t m = 0; m < models.size(); ++m) {
        const core::FactoryModel& model = models[m];
        const std::string label = "model " + db.BrandName(model.BrandIndex) + " " + model.Name;
        if (seen[m] != 1) faults.push_back(label + ": not in its brand's run of models");
        const std::string device = db.DeviceTypeName(model.DeviceIndex);
        if (device.empty()) faults.push_back(label + ": no device type " + std::to_string(model.DeviceIndex));
        const std::int32_t index = db.IndexOfCodeNumber(model.CodeNumber);
        if (index < 0) {
            faults.push_back(label + ": no code set " + std::to_string(model.CodeNumber));
            // The checks below need the code set's index, so a model without one is reported only
            // once.
            continue;
        }
        usedCodes.insert(model.CodeNumber);
        // The display form of the code number must parse back to the same code set index.
        const std::string shown = core::FormatCodeNumber(model.CodeNumber, model.DeviceIndex);
        if (db.ParseCodeNumber(shown) != index)
            faults.push_back(label + ": the code shown as " + shown + " does not read back");
        core::FactoryKeys items;
        db.FindKeysForCode(model.CodeNumber, items);
        core::CodeKeys keys;
        db.KeysOfCode(names, library, device, index, keys);
        // items are the keys stored for the code and keys are what KeysOfCode yields for the
        // device type; a difference in count means some stored keys do not come through.
        if (keys.size() != items.size())
            faults.push_back(label + ": " + std::to_string(keys.size()) + " of its " +
                             std::to_string(items.size()) + " keys come out of KeysOfCode");
        for (const core::CodeKey& key : keys)
            if (key.Name.empty())
                faults.push_back(label + ": KeyID " + std::to_string(key.KeyIndex) + " has no name on " +
                                 device);
    }
    // The reverse of the model check: every listed code number must be used by a model.
    for (const std::int32_t code : db.CodeNumbers)
        if (usedCodes.count(code) == 0)
            faults.push_back("code set " + std::to_string(code) + ": no model has it");
}

void checkRoundTrips(const core::FactoryCodeSets& codeSets, engine::ProtocolList& library,
                     std::vector<std::string>& failures) {
    FactoryRoundTrip roundTrip(library);
    for (const core::FactoryCodeSet& code : codeSets)
        for (const core::FactoryKey& item : code.Items) {
            const std::string label =
                "code " + std::to_string(code.CodeNumber) + ", KeyID " + std::to_string(item.KeyIndex) + ": ";
            // Without the protocol there is no parameter count, so the remaining checks for the
            // key are skipped.
            const std::int32_t index = engine::FindProtocolIn(library, item.ProtocolId);
            if (index < 0) {
                failures.push_back(label + "the protocol library has no " + item.ProtocolId);
                continue;
            }
            // Params has fixed slots; only the first count belong to the format's parameters, and
            // the slots after them must be zero.
            const std::size_t count =
                engine::GetTrueParams(*library[static_cast<std::size_t>(index)].format, false).size();
            const std::vector<std::uint32_t> values(item.Params.begin(),
                                                    item.Params.begin() + static_cast<std::ptrdiff_t>(count));
            if (std::any_of(item.Params.begin() + static_cast<std::ptrdiff_t>(count), item.Params.end(),
                            [](std::uint32_t v) { return v != 0; }))
                failures.push_back(label + item.ProtocolId + " has values past its parameters");
            // Produces messages like "code 12, KeyID 27: PID0051 (4, 251, 8) is recognised as
            // nothing".
            const RecognisedKey back = roundTrip.recognise(item.ProtocolId, values);
            if (!back.is(item.ProtocolId, values))
                failures.push_back(label + item.ProtocolId + " " + valuesText(values) + " is recognised as " +
                                   back.text());
        }
}

} // namespace

FactoryDbCheck CheckWrittenFactoryDb(const fs::path& dataDir, const FactoryBuild& build,
                                     engine::ProtocolList& library, const KeyNameSources& names) {
    FactoryDbCheck check;
    core::FactoryDb db;
    const fs::path keysFile = dataDir / "keysData.rif";
    const fs::path remoteFile = dataDir / "remote.db";
    // LoadKeysDatabase fills db.CodeNumbers. Every later comparison needs both files loaded, so a
    // file that fails to load ends the check at once.
    if (db.LoadKeysDatabase(db.CodeNumbers, keysFile) != core::FactoryDbResult::Ok) {
        check.faults.push_back(keysFile.string() + ": does not load");
        return check;
    }
    if (db.LoadRemoteDatabase(remoteFile, db.RemoteDb) != core::FactoryDbResult::Ok) {
        check.faults.push_back(remoteFile.string() + ": does not load");
        return check;
    }
    engine::Int32List numbers;
    for (const core::FactoryCodeSet& code : build.codeSets)
        numbers.push_back(code.CodeNumber);
    // The numbers follow the build's code set order, so a different order also counts as a fault.
    if (db.CodeNumbers != numbers) check.faults.push_back(keysFile.string() + ": lists other code numbers");
    core::FactoryCodeSets codeSets;
    db.LoadAllCodeGroups(codeSets);
    if (codeSets != build.codeSets) check.faults.push_back(keysFile.string() + ": holds other code sets");
    if (db.CodeDbVersion != build.version)
        check.faults.push_back(remoteFile.string() + ": has another version");
    if (db.RemoteDb.Devices != build.db.Devices || db.RemoteDb.Brands != build.db.Brands ||
        db.RemoteDb.Models != build.db.Models)
        check.faults.push_back(remoteFile.string() + ": holds other device types, brands or models");

    // The store gets the same group sources that the build named keys with, so KeyIDs resolve to
    // the same names.
    core::KeyNameStore store;
    store.KeyNameGroups = names.groups;
    checkModels(db, store, library, check.faults);
    // Uses the code sets read from the file, so the check covers what was written rather than what
    // was built.
    checkRoundTrips(codeSets, library, check.roundTripFailures);
    return check;
}

} // namespace ir::mkdata
