#pragma once
// Code sets the builder ships as device text: the default key sets of model records (groups
// "GD0", "GD1" ...) and data/macfixed.cod. The form is the program's exchange format:
//
//   FileFormat=NUVASTO
//   Remote control descripe=:␠␠
//   keymap=universal
//   ␠␠Device=TV              (left out when empty; the same for Brand and Model)
//   ␠␠Brand=...
//   ␠␠Model=...
//   (empty line)
//   Button's counts=N
//   GD0=                    a group line, when the keys are grouped
//   12,POWER=0051 4 FB 8    key number, name = protocol digits and the user parameters in
//                           upper-case hexadecimal without leading zeros
//   (empty line)
//   ********device file end********
//   (empty line)
//
// Lines end in CR LF. The text is returned as UTF-8; files hold it in GB18030.

#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct CodeSetKey {
    std::int32_t keyIndex = 0;
    std::string name;
    std::string protocolId; // "PID0051"
    std::vector<std::uint32_t> params;
};

struct CodeSetGroup {
    std::int32_t group = -1; // GD number; -1 = no group line
    std::vector<CodeSetKey> keys;
};

std::string WriteCodeSetText(const std::vector<CodeSetGroup>& groups, std::string_view device,
                             std::string_view brand, std::string_view model);

// Empty when the library has the protocol, the key gives exactly its user parameters and each
// value fits the parameter's digits; else why not.
std::string CheckCodeKey(const engine::ProtocolList& library, const CodeSetKey& key);

} // namespace ir::mkdata
