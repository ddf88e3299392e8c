/*
 * Splits a record's Data into a picture followed by either two little-endian tables (model types 4
 * and 5) or a key sets text. PartsOf turns the record's counts into byte lengths, and
 * ModelDataFits checks that they are non-negative and that their sum stays within Data. Each table
 * or text accessor first calls ModelDataFits and returns empty when it fails. ModelPicture checks
 * only its own length.
 */
#include "core/ModelRecord.h"

namespace ir::core {

namespace {

// Byte ranges of the parts of Data, in 64 bits so that no count can overflow them.
struct DataParts {
    std::int64_t picture = 0;
    std::int64_t table1 = 0; // bytes of table 1 or of the key sets text
    std::int64_t table2 = 0;
};

DataParts PartsOf(const ModelRecord& rec) {
    DataParts p;
    p.picture = rec.PictureLength;
    if (HasModelTables(rec)) {
        // Table 1 entries are 4 bytes and table 2 entries 2 bytes; e.g. TableCount1 3 and
        // TableCount2 5 need 12 + 10 = 22 bytes after the picture.
        p.table1 = std::int64_t{rec.TableCount1} * 4;
        p.table2 = std::int64_t{rec.TableCount2} * 2;
    } else {
        // For other model types TableCount1 is already a byte count, and table2 stays 0.
        p.table1 = rec.TableCount1;
    }
    return p;
}

} // namespace

bool HasModelTables(const ModelRecord& rec) {
    return rec.ModelType == 4 || rec.ModelType == 5;
}

bool ModelDataFits(const ModelRecord& rec) {
    const DataParts p = PartsOf(rec);
    // A negative part would lower the sum and slip past the size check, so each part is refused on
    // its own first.
    if (p.picture < 0 || p.table1 < 0 || p.table2 < 0) return false;
    return p.picture + p.table1 + p.table2 <= static_cast<std::int64_t>(rec.Data.size());
}

std::span<const std::uint8_t> ModelPicture(const ModelRecord& rec) {
    // Only the picture length is checked here, so a picture is returned even when the tables after
    // it do not fit.
    if (rec.PictureLength <= 0 || static_cast<std::size_t>(rec.PictureLength) > rec.Data.size()) return {};
    return std::span(rec.Data).first(static_cast<std::size_t>(rec.PictureLength));
}

engine::UInt32List ModelTable1(const ModelRecord& rec) {
    engine::UInt32List table;
    if (!HasModelTables(rec) || !ModelDataFits(rec)) return table;
    // Table 1 starts right after the picture; the fit check above keeps every read inside Data.
    const std::size_t start = static_cast<std::size_t>(rec.PictureLength);
    table.resize(static_cast<std::size_t>(rec.TableCount1));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint8_t* b = rec.Data.data() + start + 4 * i;
        table[i] = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                   std::uint32_t{b[3]} << 24;
    }
    return table;
}

engine::UInt16List ModelTable2(const ModelRecord& rec) {
    engine::UInt16List table;
    if (!HasModelTables(rec) || !ModelDataFits(rec)) return table;
    // Table 2 follows table 1, whose entries are 4 bytes each.
    const std::size_t start =
        static_cast<std::size_t>(rec.PictureLength) + 4 * static_cast<std::size_t>(rec.TableCount1);
    table.resize(static_cast<std::size_t>(rec.TableCount2));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint8_t* b = rec.Data.data() + start + 2 * i;
        table[i] = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    return table;
}

std::string ModelKeySetsText(const ModelRecord& rec) {
    if (HasModelTables(rec) || !ModelDataFits(rec)) return {};
    // The text starts right after the picture; ModelDataFits has already made PictureLength and
    // TableCount1 non-negative.
    const auto* first = rec.Data.data() + rec.PictureLength;
    return std::string(first, first + rec.TableCount1);
}

} // namespace ir::core
