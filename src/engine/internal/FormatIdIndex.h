#pragma once
// Id lookups of one format built once, for work that resolves many references (the same
// answers as ProtocolFormat::FindFrame / FindField). Invalid once the tree or its ids change.

#include "engine/FormatNode.h"

#include <cstdint>
#include <unordered_map>

namespace ir::engine {

class FormatIdIndex {
  public:
    explicit FormatIdIndex(const FormatNode& root);

    // First frame with the id; nullptr when absent.
    const FormatNode* frame(std::int32_t id) const;
    // Field with the id in the last frame holding one; nullptr when absent.
    const FormatNode* field(std::int32_t id) const;

  private:
    std::unordered_map<std::int32_t, const FormatNode*> frames_;
    std::unordered_map<std::int32_t, const FormatNode*> fields_;
};

} // namespace ir::engine
