/*
 * Forwards the sender's connection query and packet sends straight to the wrapped programmer link.
 */
#include "library/models/LinkKeySender.h"

namespace ir::library {

bool LinkKeySender::connected() const {
    return link_.Connected();
}

bool LinkKeySender::send(const engine::ByteArray& packet) {
    return link_.SendBuffer(packet);
}

} // namespace ir::library
