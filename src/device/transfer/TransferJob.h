#pragma once
// One transfer between the PC and a remote control through a programmer: identify the chip,
// program an image, read a remote back, read or write learning blocks and block-mode bytes, or
// show the device information, with the HID family's reports or the serial family's frames.
// Every device step retries until it succeeds or the owner stops
// the thread; the thread reaches its owner only through TransferHost, and blocks only where the
// host answers (a question, a box, a model load), each wait ending on a stop request.

#include "device/link/ProgrammerLink.h"
#include "device/transfer/TransferHost.h"
#include "device/transfer/TransferOperation.h"
#include "device/transfer/TransferRequest.h"
#include "device/transfer/TransferState.h"
#include "engine/IrTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace ir::device {

using engine::UInt16List;

// What the thread reads once at the start, so it never touches the project while running.
struct TransferSettings {
    bool serialFamily = false; // UsbMode: the serial programmers' operations
    bool ignoreModel = false;  // config.ini [mimi] igxh
    std::int64_t projectModelId = 0;
    TransferModelFacts projectModel; // slots of the project's model (write words)
    // Model name for a remote's model id (device type 0, filter on); empty = none. Must be safe to
    // call from the thread.
    std::function<std::string(std::int64_t modelId)> modelName;
    // The same for the serial family (device type 2).
    std::function<std::string(std::int64_t modelId)> serialModelName;
    // Language text n, with %s filled by the arguments.
    std::function<std::string(std::int32_t n, const std::vector<std::string>& args)> text;
    // config.ini of the program folder; when set, the transfer takes ignoreModel from its
    // [mimi] igxh as it starts (absent: false).
    std::filesystem::path configIni;
};

class TransferJob {
  public:
    TransferJob(ProgrammerLink& link, TransferHost& host, TransferState& pub, TransferSettings settings,
                TransferRequest request);
    // Stops and joins.
    ~TransferJob();
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    void Start();
    // Asks the thread to stop and waits for it; safe to call more than once.
    void Stop();

    std::int32_t SerialNumber = 0;

  private:
    // Where the key-name block and the key records lie, by the remote's header.
    struct KeyAreaFields {
        std::int32_t nameOffset = 0; // image offset of the key-name block
        std::int32_t nameBytes = 0;  // its text and the protocol words
        std::int32_t protocols = 0;
        std::int32_t recordsEnd = 0; // image offset after the last key record
    };
    // Puts the program's own mode bytes back when a Program ends, however it ends: they belong
    // to the project, not to this transfer.
    struct KeepModes {
        TransferState& pub;
        std::array<std::uint8_t, 4> saved;
        ~KeepModes() { pub.BlockModes = saved; }
    };

    void Execute(std::stop_token stop);
    void Run();
    bool Serial() const { return settings_.serialFamily; }

    bool Stopped() const { return stop_.stop_requested(); }
    void Pause(std::int32_t ms);
    void Status(std::int32_t textId);
    std::string Text(std::int32_t n, const std::vector<std::string>& args = {}) const;

    // Exchange steps.
    void BeginStep(std::int32_t maximum);
    void ShowBar();
    void GoodReply(std::int32_t& f);
    void BadTry(std::int32_t& f);
    void ReportBad(const ByteArray& reply);
    bool WriteUntilSent(const ByteArray& report);
    // HID commands whose reply is read next. An exchange that failed (no reply in time, or a
    // reply that was not this command's) may leave a reply still on its way; it is dropped
    // before the next command goes out, or every later read would take the reply to the command
    // before it.
    void DropStaleReplies();
    bool SendCommand(const ByteArray& report);
    bool ReadReply(ByteArray& reply, std::int32_t timeoutMs);

    void EndCommand();
    // Unless stopped: the end command and the failure result.
    void Fail();
    // The end command, a message box with language text textId, and the failure result.
    void EndWithMessage(std::int32_t textId, const std::vector<std::string>& args = {});
    void ShowNotIdentified();

    // Both families.
    bool ImageFits();
    bool Identify();
    std::string ModelName(std::int64_t modelId) const;
    bool MayProgramOver(std::int64_t remoteModelId);
    std::uint8_t LearnGroup() const;
    bool WriteModes();
    bool SetGroupLearning();
    bool LearningBlocksToRead(const TransferModelFacts& model) const;
    bool ReadKeyArea(ByteArray& data);
    bool ReadMemory(ByteArray& memory, std::int32_t firstBlock, std::int32_t endBlock,
                    const TransferModelFacts& facts);
    void WriteWordsOperation();
    void ReadRemote();
    void ReadLearningOperation();
    void DeviceInfo();

    // HID family.
    bool ExchangeItemsHid(std::int32_t count, std::int32_t replyMs,
                          const std::function<ByteArray(std::int32_t item)>& command,
                          const std::function<bool(std::int32_t item, const ByteArray& command,
                                                   const ByteArray& reply)>& accept);
    bool QueryDeviceInfoHid(ByteArray& info);
    bool IdentifyChipHid();
    bool ReadConfigHid();
    bool ReadWordsHid(const std::vector<std::uint16_t>& addresses, ByteArray& out);
    bool WriteWordsHid(const UInt16List& addresses, const ByteArray& data);
    bool WriteModeBytesHid();
    void SealImage();
    std::int32_t WriteImageHid();
    bool ReadKeyAreaHid(const KeyAreaFields& fields, ByteArray& data);
    bool ReadChunkHid(std::uint16_t address, std::span<std::uint8_t> chunk);
    void ProgramRemoteHid();
    void WriteModeByteOperation();
    void ReadModeBytesOperation();

    // Serial family.
    bool Transact(ByteArray& frame, std::int32_t wanted);
    bool SerialItems(std::int32_t count, std::int32_t pauseMs,
                     const std::function<bool(std::int32_t item)>& tryItem);
    bool SerialCommand(ByteArray& frame);
    bool IdentifySerial();
    bool ReadBytesSerial(std::uint16_t start, std::int32_t count, ByteArray& buffer);
    bool WriteChunksSerial(std::uint16_t start, std::size_t chunkSize, ByteArray data, std::int32_t wanted);
    bool WriteBytesSerial(std::uint16_t start, std::size_t chunkSize, const ByteArray& data);
    bool WriteModesSerial();
    void FinishSerial();
    bool ReadKeyAreaSerial(const KeyAreaFields& fields, ByteArray& data);
    bool ReadChunkSerial(std::uint16_t address, std::span<std::uint8_t> chunk);
    void ProgramRemoteSerial();

    ProgrammerLink& link_;
    TransferHost& host_;
    TransferState& pub_;
    TransferSettings settings_;
    ByteArray data_;
    UInt16List addresses_;
    TransferOperation operation_;
    ByteArray config_; // the configuration block (36 bytes, plus mode bytes on type 3)
    std::int32_t progress_ = 0;
    std::int32_t progressMax_ = 0;
    // Set by a failed HID exchange; at the start, whatever waits is left from before this transfer.
    bool staleReplies_ = true;

    std::stop_token stop_;
    std::jthread thread_;
};

} // namespace ir::device
