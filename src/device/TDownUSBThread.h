#pragma once
// One transfer between the PC and a remote control through a HID programmer: identify the chip,
// program an image, read a remote back, read or write learning blocks and block-mode bytes, or
// show the device information. Every device step retries until it succeeds or the owner stops
// the thread; the thread reaches its owner only through DownHost, and blocks only where the
// host answers (a question, a box, a model load), each wait ending on a stop request.

#include "device/DownHost.h"
#include "device/TIRTongxun.h"
#include "device/UsbPubState.h"
#include "engine/IrTypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace ir::device {

using engine::TIRWORDArry;

enum DownOperation : std::uint8_t {
    DownProgram = 0,
    DownWriteWords = 1,
    DownReadBack = 2,
    DownDeviceInfo = 4,
    DownReadLearning = 5,
    DownWriteModeByte = 7,
    DownReadModeBytes = 8,
};

// What the thread reads once at the start, so it never touches the project while running.
struct DownSettings {
    bool serialFamily = false; // UsbMode: the serial programmers' operations
    bool ignoreModel = false;  // config.ini [mimi] igxh
    std::int64_t projectModelId = 0;
    DownModelFacts projectModel; // slots of the project's model (write words)
    // Model name for a remote's model id (device type 0, filter on); empty = none. Must be safe to
    // call from the thread.
    std::function<std::string(std::int64_t modelId)> modelName;
    // The same for the serial family (device type 2).
    std::function<std::string(std::int64_t modelId)> serialModelName;
    // Language text n, with %s filled by the arguments.
    std::function<std::string(std::int32_t n, const std::vector<std::string>& args)> text;
};

class TDownUSBThread {
  public:
    TDownUSBThread(TIRTongxun& link, DownHost& host, UsbPubState& pub, DownSettings settings,
                   const TSSByteArray& image, const TIRWORDArry& addresses, std::uint8_t operation);
    // Stops and joins.
    ~TDownUSBThread();
    TDownUSBThread(const TDownUSBThread&) = delete;
    TDownUSBThread& operator=(const TDownUSBThread&) = delete;

    void Start();
    // Asks the thread to stop and waits for it; safe to call more than once.
    void Stop();
    bool Finished() const;

    std::int32_t SerialNumber = 0;

  private:
    void Execute(std::stop_token stop);
    void RunHid();

    bool Stopped() const { return stop_.stop_requested(); }
    void Pause(std::int32_t ms);
    void Status(std::int32_t textId);
    std::string Text(std::int32_t n, const std::vector<std::string>& args = {}) const;

    // Exchange steps.
    void BeginStep(std::int32_t maximum);
    void ShowBar();
    void GoodReply(std::int32_t& f);
    void BadTry(std::int32_t& f);
    void ReportBad(const TSSByteArray& reply);
    bool WriteUntilSent(const TSSByteArray& report);

    void EndCommand();
    bool QueryDeviceInfoHid(TSSByteArray& info);
    bool IdentifyChipHid();
    bool ReadConfigHid();
    bool ReadWordsHid(const std::vector<std::uint16_t>& addresses, TSSByteArray& out);
    bool WriteWordsHid(const TIRWORDArry& addresses, const TSSByteArray& data);
    bool WriteModeBytesHid();
    void SealImage();
    std::int32_t WriteImageHid();
    bool ReadKeyAreaHid(TSSByteArray& data);
    bool ReadMemoryHid(TSSByteArray& memory, std::int32_t firstBlock, std::int32_t endBlock,
                       const DownModelFacts& facts);

    void ProgramRemoteHid();
    void WriteWordsOperation();
    void ReadRemoteHid();
    void ReadLearningOperation();
    void WriteModeByteOperation();
    void ReadModeBytesOperation();
    void DeviceInfoHid();
    void ShowNotIdentified();

    // Serial family (TDownUSBThreadSerial.cpp).
    void RunSerial();
    bool Transact(TSSByteArray& frame, std::int32_t wanted);
    bool SerialCommand(TSSByteArray& frame);
    bool IdentifySerial();
    bool ReadBytesSerial(std::uint16_t start, std::int32_t count, TSSByteArray& buffer);
    bool WriteChunksSerial(std::uint16_t start, std::size_t chunkSize, TSSByteArray data,
                           std::int32_t wanted);
    bool WriteModesSerial();
    void FinishSerial();
    void ProgramRemoteSerial();
    void WriteWordsSerial();
    void ReadRemoteSerial();
    bool ReadKeyAreaSerial(TSSByteArray& data);
    bool ReadMemorySerial(TSSByteArray& memory, std::int32_t firstBlock, std::int32_t endBlock,
                          const DownModelFacts& facts);
    void ReadLearningSerial();
    void DeviceInfoSerial();
    std::uint8_t LearnGroup() const;

    TIRTongxun& link_;
    DownHost& host_;
    UsbPubState& pub_;
    DownSettings settings_;
    TSSByteArray data_;
    TIRWORDArry addresses_;
    std::uint8_t operation_;
    TSSByteArray config_;  // the configuration block (36 bytes, plus mode bytes on type 3)
    DownModelFacts model_; // of the model the read-back loaded
    std::int32_t progress_ = 0;
    std::int32_t progressMax_ = 0;

    std::stop_token stop_;
    std::mutex sleepMutex_;
    std::condition_variable_any sleepWake_;
    std::atomic<bool> finished_{false};
    std::jthread thread_;
};

} // namespace ir::device
