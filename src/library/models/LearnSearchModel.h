#pragma once
// The learning search: the user learns keys of the appliance's own remote control onto the
// search keys; every learned key is compared, and the candidates keep only the code sets that
// carry each learned code. Dropping a learned key widens the list again.

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "library/models/CodeSearchModel.h"

#include <cstdint>
#include <string>

namespace ir::library {

class LearnSearchModel : public CodeSearchModel {
  public:
    enum class Learning : std::uint8_t { Off, Near, Far };

    explicit LearnSearchModel(SearchData data);

    // The 20 keys, "POWER" active, no wave animation.
    void buildLearnKeys(std::int32_t pictureWidth = kPictureWidth);
    // Filter by the learned keys and refill the list.
    void refreshCandidates() { filter(false); }

    // A learned wave (0.1 us, carrier in Hz) recognised with retries; its best reading goes on the
    // active key. False when there is no active key or nothing was recognised (nothing changes).
    bool learnWave(const engine::Int32List& durations, std::int32_t carrierHz, engine::FormatDecoder& decoder,
                   const core::CoreState& core, const core::MessageReporter& reporter);
    // The recognised code on the active key, marked and compared; the list filtered again.
    void applyLearnedCode(std::int32_t libIndex, const engine::Int32List& params);
    void applyLearnedCode(std::int32_t libIndex, const std::vector<std::int64_t>& params);
    // "Protocol id, then each value in hex with a blank after it"; empty before the first.
    const std::string& lastLearnedText() const { return lastLearned_; }
    // Drops the active key's learned code; the list filtered again. False when there was none.
    bool dropActiveKey();
    bool canDrop() const { return picture_.keyCode(picture_.active()).hasCode(); }
    // A press on key i: whether "Cancel the key filter" is ticked for it.
    bool pressKey(std::int32_t i);

    Learning learning() const { return learning_; }
    void setLearning(Learning learning) { learning_ = learning; }
    bool canLearnNear(bool connected) const { return connected && learning_ != Learning::Far; }
    bool canLearnFar(bool connected, bool canFarLearn) const {
        return connected && canFarLearn && learning_ != Learning::Near;
    }
    // A connection change: true when learning must be switched off (a reconnected programmer
    // forgot it).
    bool connectionChanged(bool connected);

    struct Guide {
        std::string text;
        bool warning = false; // red; navy otherwise
    };
    // The guide line: which key to press, or why nothing can be learned.
    Guide guide(bool connected, bool serialModel, const core::CoreState& core) const;

  private:
    Learning learning_ = Learning::Off;
    std::string lastLearned_;
};

} // namespace ir::library
