#pragma once
// Why a capture was not recognised as its collection states, worked out by trying the stated
// formats at wider tolerances than the program uses (diagnosis only; recognition is untouched).

#include "engine/IrTypes.h"
#include "recognition/RateTable.h"
#include "recognition/ShippedLibrary.h"
#include "support/ProtocolMapping.h"

#include <string>
#include <vector>

namespace ir::recognition {

// "PID0207 [4 251 8]"
std::string describeResult(const engine::RecognitionResult& result);
// "PID0051 [4 251 8], PID0207 [...]"; "*" for a value not stated, "any" for no values stated.
std::string describeExpected(const std::vector<testsupport::ExpectedDecode>& expected);

// A NEC repeat code on its own: leader mark, short space, stop mark.
bool isLoneNecDitto(const engine::Int32List& wave01us);

// One line saying why the outcome is not AsStated. best: the program's pick (empty when none).
std::string missReason(ShippedLibrary& shipped, const engine::Int32List& wave01us,
                       const std::vector<testsupport::ExpectedDecode>& expected,
                       const testsupport::ProtocolRow* row, Outcome outcome,
                       const engine::RecognitionResults& best, bool statedAmongAll);

} // namespace ir::recognition
