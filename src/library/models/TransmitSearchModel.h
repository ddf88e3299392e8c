#pragma once
// The transmitting search: the user steps through the candidates and the programmer sends the
// same key of each, by hand or at an interval; keys the appliance answered are confirmed and
// narrow the list to the code sets with the same code on every confirmed key.
//
// Automatic stepping is driven by the panel's timer on the GUI thread: autoStep does one step and
// says whether the run goes on. A send that fails ends the run (the user is told, nothing is
// skipped silently); a packet too long for the programmer is refused before anything is sent.

#include "device/image/SingleKeyPacket.h"
#include "engine/IrTypes.h"
#include "library/models/CodeSearchModel.h"
#include "library/models/KeySender.h"

#include <cstdint>
#include <string>

namespace ir::library {

enum class SendResult : std::uint8_t {
    Sent,
    NoActiveKey,
    NotConnected,  // language text 6
    NothingToSend, // no selected line, or the key has no code
    NotBuilt,      // the code does not compile into a packet
    TooLong,       // language text 61
    SendFailed,    // the programmer did not take it
};

class TransmitSearchModel : public CodeSearchModel {
  public:
    static constexpr std::int32_t kMinInterval = 4;
    static constexpr std::int32_t kMaxInterval = 9;

    // packetLimit: the longest packet the programmer takes.
    TransmitSearchModel(SearchData data, KeySender& sender,
                        std::size_t packetLimit = device::kMaxSingleKeyPacket);
    std::size_t packetLimit() const { return packetLimit_; }

    // The chooser's new candidates: confirmed keys are forgotten, the list refilled.
    void refreshCandidates();
    // Filter by the confirmed keys, refill, show the first line's candidate.
    void refill();
    // The selected candidate's codes on the keys; its text goes to the code label.
    void showCurrentCandidate();
    const std::string& currentCodeText() const { return currentCode_; }

    // The single-key packet of the active key, or why there is none (nothing is sent).
    SendResult buildPacket(engine::ByteArray& packet);
    SendResult sendActiveKey();
    const engine::ByteArray& lastPacket() const { return lastPacket_; }

    // A press on key i of the picture: the check box follows its mark, the key is sent.
    SendResult pressKey(std::int32_t i);
    // "Next" / "Prior": the same key of the next (previous) candidate. A key name that has gone
    // selects key 0 and sends nothing (NoActiveKey).
    SendResult next();
    SendResult prior();
    // A click on a list line: shown, the key of the same name stays active, nothing is sent.
    void selectLine(std::int32_t line);
    // "Checked ok" on the active key.
    void setActiveConfirmed(bool confirmed);
    bool activeChecked() const { return picture_.keyChecked(picture_.active()); }

    enum class AutoStart : std::uint8_t { Started, NotConnected, NoActiveKey, NoLine };
    AutoStart startAuto();
    // Whether another automatic step may run (a line after the selected one, the programmer there).
    bool autoCanStep() const;
    struct Step {
        SendResult sent = SendResult::NothingToSend;
        bool goOn = false;
    };
    // The next candidate and the run's key sent; goOn false ends the run.
    Step autoStep();
    void stopAuto() { autoRunning_ = false; }
    bool autoRunning() const { return autoRunning_; }
    std::int32_t interval() const { return interval_; }
    void setInterval(std::int32_t seconds);

    bool canNext() const;
    bool canPrior() const;
    bool canAutoStart() const { return canNext(); }
    bool canConfirm() const;

  private:
    SendResult sendAndFlash();
    SendResult stepTo(std::int32_t line);

    KeySender& sender_;
    std::string currentCode_;
    std::string rushKeyName_;
    engine::ByteArray lastPacket_;
    std::int32_t interval_ = kMinInterval;
    bool autoRunning_ = false;
    std::size_t packetLimit_;
};

} // namespace ir::library
