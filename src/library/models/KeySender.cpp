/*
 * Out-of-line definition of the abstract key sender's virtual destructor.
 */
#include "library/models/KeySender.h"

namespace ir::library {

KeySender::~KeySender() = default;

} // namespace ir::library
