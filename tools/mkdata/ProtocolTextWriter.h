#pragma once
// Writes a library in the readable source form. Every record and directory field is written
// (reserved bytes only when not zero), so reading the text back builds the same file.

#include "LibrarySource.h"

#include <string>

namespace ir::mkdata {

std::string WriteProtocolText(const LibrarySource& library);

} // namespace ir::mkdata
