#pragma once
// The program's device side against the simulated programmer: irsim as a child process, the
// device manager on the socket HID backend or on the pseudo-terminal, and the transfer controller
// whose GUI side a test runs on its own thread. Link, thread and simulator share one scaled clock.

#include "core/Project.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/link/DeviceManager.h"
#include "device/link/SteadyLinkClock.h"
#include "device/transfer/TransferController.h"
#include "device/transfer/TransferState.h"
#include "engine/ProtocolLibrary.h"
#include "sim_support/PostedCalls.h"
#include "sim_support/SimProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ir::device::e2e {

using engine::ByteArray;
using engine::UInt16List;
using testing::PostedCalls;

// Generous: these limits only matter when something hangs.
inline constexpr std::chrono::seconds kTransferLimit{180};
inline constexpr std::chrono::seconds kLinkLimit{30};

// Polls done until it holds; false after limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kLinkLimit);

// What the GUI side of one transfer saw.
struct TransferLog {
    bool done = false;
    std::int32_t value = -1;
    ByteArray bytes;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<std::int32_t> loadedModels;
    std::int32_t lastPosition = 0;
    std::int32_t lastMaximum = 0;
    std::int32_t badReplies = 0; // shown as an error code
};

// One transfer through TransferController; its posted calls run on the thread that calls
// RunUntil, as the dialog's calls run on the GUI thread.
class Transfer {
  public:
    Transfer(ProgrammerLink& link, TransferState& pub);
    ~Transfer();

    bool answerYes = true;          // to the other-model question
    TransferModelFacts loadedFacts; // what the model load answers
    void Start(TransferSettings settings, TransferRequest request);
    // Runs posted calls until done holds (checked at least every 20 ms, so it may look beyond the
    // log); false when limit passes first.
    bool RunUntil(const std::function<bool(const TransferLog&)>& done,
                  std::chrono::milliseconds limit = kTransferLimit);
    bool RunToResult() {
        return RunUntil([](const TransferLog& log) { return log.done; });
    }
    // Stops and joins the thread; calls it posted and nobody ran are dropped.
    void Stop() { controller_.Stop(); }
    const TransferLog& Log() const { return log_; }

  private:
    PostedCalls gui_;
    TransferLog log_;
    TransferController controller_;
};

// Model names the transfers know (device types 0 and 2 alike).
using ModelNames = std::map<std::int64_t, std::string>;
TransferSettings MakeSettings(std::int64_t projectModelId, const ModelNames& names, bool serialFamily);

// The language texts as "text<n>" or "text<n>:<first argument>".
std::string TestText(std::int32_t n, const std::vector<std::string>& args);

class SimRig {
  public:
    static constexpr double kTimeScale = 0.25;

    // A HID programmer: product index, identification bytes (8 hex digits), report length.
    bool StartHid(std::int32_t index, const std::string& chipHex, std::int32_t reportLength,
                  std::string& error);
    // A serial programmer of kind 100 or 101, found through the serial fall-back.
    bool StartSerial(std::int32_t kind, std::string& error);

    // The remote's memory as the simulator keeps it (FF where nothing was ever written).
    ByteArray Memory();
    std::string Command(const std::string& line) { return sim.Command(line); }
    // A field of the simulator's status line ("" when absent).
    std::string StatusField(const std::string& name);
    // Puts bytes into the remote's memory.
    bool Poke(std::uint32_t address, const ByteArray& bytes);
    // Model id and its complement at address 12, where remotes of most chips keep them.
    bool PokeModelId(std::uint16_t modelId);

    std::vector<bool> Changes();

    testing::SimProcess sim;
    SteadyLinkClock clock{kTimeScale};
    std::unique_ptr<DeviceManager> link;
    TransferState pub;

  private:
    void MakeLink(HidLinkParts parts);

    std::mutex mutex_;
    std::vector<bool> changes_;
};

// The image as a transfer seals it: bytes 20..23 the date and hour, the write counter one above
// previousCounter, the check byte, then the 16-bit sum of the bytes from sumFrom on and its
// complement, both little-endian.
ByteArray SealedImage(const ByteArray& image, const DeviceDateHour& when, std::uint16_t previousCounter,
                      std::size_t sumFrom);
// The sealed image that matches the remote's memory at address 16 for a stamp taken before or
// after the transfer (the hour may turn meanwhile); empty when neither does.
ByteArray MatchingSealedImage(const ByteArray& memory, const ByteArray& image, const DeviceDateHour& before,
                              const DeviceDateHour& after, std::uint16_t previousCounter,
                              std::size_t sumFrom);

// A project of a model of `pages` tabs with 12 keys per tab, slot 2t of tab t holding one
// protocol of the shipped library per tab with values that differ from key to key.
core::Project ProgrammedProject(std::uint16_t modelId, std::uint8_t pages);
// Its image, as the main window builds it before a Program; empty on failure.
ByteArray BuildProjectImage(core::Project& info);
// The facts of that project's model, as its model load gives them.
TransferModelFacts FactsOf(const core::Project& info, std::int32_t learnBaseAddress,
                           std::int32_t learnBlocksPerTab);

// The bytes of a read-back decoded into info as the main window decodes code pages: the header
// and key-name block from the configuration block, the key area from extKeyAreaPos on. Empty
// when they decode; otherwise what went wrong.
std::string DecodeReadBytes(const ByteArray& bytes, std::int32_t extKeyAreaPos, std::int32_t chipType,
                            core::Project& info);
// Slot t of read equals slot 2t of original (protocol and values) for every tab; empty when so.
std::string CompareTabs(const core::Project& read, const core::Project& original);

engine::ProtocolList& Library();

std::string ToHex(const ByteArray& bytes);

} // namespace ir::device::e2e
