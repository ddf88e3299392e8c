#pragma once
// Reads protocol sources (the readable form of a protocol library) into a LibrarySource.
//
// A source is a list of sections, each a header line and "key = value" lines; "#" starts a
// comment line. [protocol] begins a format, [frame] a frame of the latest protocol, [field] a
// field of the latest frame, so sections come in tree order. [library] sets the library's name
// and header bytes. Every record field has a key; keys left out take defaults (ids count
// positions, references -1, data fields are user parameters of type data; the key tables are in
// data-src/protocols/README.md), so a hand-written protocol needs only the lines that matter.

#include "LibrarySource.h"
#include "ProtocolTextError.h"

#include <string>
#include <string_view>

namespace ir::mkdata {

// Appends the protocols of one source to library. allowLibrarySection: the source may hold
// one [library] section (at most one per library). Throws ProtocolTextError at the first fault;
// the library then holds whatever was read before it.
void ReadProtocolText(std::string_view text, const std::string& fileName, LibrarySource& library,
                      bool allowLibrarySection);

} // namespace ir::mkdata
