#pragma once
// The small project of CurrentProjectFixture.h with a protocol library whose formats have real
// parameters, for the device text, user database and history tests:
//   0 PID0200 "NEC standard"  2 user parameters (address, command), encodes and decodes
//   1 PID0051 "Test codes"    3 user parameters
//   2 PID0099 "Wide"          9 user parameters (more than a key holds)
//   3 PID0295 "Pronto NEC"    4 user parameters (the Pronto 900A predefined code)

#include "../engine/DecoderFormats.h"
#include "../engine/TestFormats.h"
#include "../engine/TestLibrary.h"
#include "CurrentProjectFixture.h"
#include "core/CoreState.h"
#include "core/DeviceTextLoader.h"
#include "core/MessageReporter.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ir::core::testing {

enum LibEntry : std::int32_t { kNec, kThree, kNine, kProntoNec };

// NEC-like, least significant digit first, with its repeat frame (see DecoderFormats.h).
inline void BuildNec(engine::ProtocolFormat& format) {
    engine::test::buildPulseDistance(format);
    format.root().setName("NEC");
}

// A frame of count 8-digit user parameters.
inline auto ParamsFormat(int count) {
    return [count](engine::ProtocolFormat& format) {
        using namespace engine::test;
        setSymbols(format, {"500,-500", "500,-1500"});
        engine::FormatNode& frame = addFrame(format, 1, "F");
        for (int i = 0; i < count; ++i)
            addData(format, frame, i + 1, 8, "p" + std::to_string(i));
    };
}

// One NEC transmission in us as the encoder sends it, without the final space.
inline engine::Int32List NecWaveUs(std::int32_t address, std::int32_t command) {
    engine::ProtocolFormat format;
    BuildNec(format);
    engine::FormatDecoder encoder;
    std::int32_t toggle = 0;
    engine::Int32List waveUs = engine::EncodeFormatWave(encoder, toggle, format, {address, command});
    if (!waveUs.empty() && waveUs.back() < 0) waveUs.pop_back();
    return waveUs;
}

// A raw device-text value of durations in us: "carrier d1,d2,...,".
inline std::string RawValue(std::int32_t carrierHz, const engine::Int32List& durationsUs) {
    std::string text = std::to_string(carrierHz) + " ";
    for (const std::int32_t d : durationsUs)
        text += std::to_string(d) + ",";
    return text;
}

inline void FillTextLibrary(engine::ProtocolList& library) {
    library.clear();
    engine::test::addEntry(library, BuildNec, "PID0200", 38000, engine::kCategorySystem, "NEC standard");
    engine::test::addEntry(library, ParamsFormat(3), "PID0051", 38000, engine::kCategorySystem, "Test codes");
    engine::test::addEntry(library, ParamsFormat(9), "PID0099", 38000, engine::kCategorySystem, "Wide");
    engine::test::addEntry(library, ParamsFormat(4), "PID0295", 38000, engine::kCategorySystem, "Pronto NEC");
}

// Joins lines with CR LF after each.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A folder of its own for one test, removed with it.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "irtext-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path put(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = path_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string get(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

  private:
    std::filesystem::path path_;
};

class DeviceTextProjectTest : public CurrentProjectTest {
  protected:
    void SetUp() override {
        CurrentProjectTest::SetUp();
        FillTextLibrary(library);
    }

    DeviceTextLoader loader() { return DeviceTextLoader(library, decoder, names, core, reporter); }

    engine::FormatDecoder decoder;
    CoreState core;
    MessageReporter reporter;
};

} // namespace ir::core::testing
