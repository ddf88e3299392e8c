/*
 * Turns sigrok session archives into Captures. readReceiverRuns yields the receiver probe's runs;
 * Splitter cuts them at silences of gapUs or more into transmissions of signed 0.1 us durations
 * (marks positive, spaces negative). parseSigrokSession wraps each transmission in a Capture
 * carrying the protocol taken from the folder and the stated values from the fileFacts table, then
 * nameKeys groups transmissions into key presses to name them. loadSigrokCaptures walks folder/ir
 * for .sr files. A failure in one file is counted and noted in the shared LoadReport, and the walk
 * goes on to the next file.
 */
#include "support/SigrokLoader.h"

#include "base/FileIo.h"
#include "support/FolderWalk.h"
#include "support/SigrokSession.h"

#include <algorithm>

namespace ir::testsupport {

namespace {

constexpr const char* kSource = "sigrok-dumps";
// Larger files are not read at all and count as skipped, "unreadable or too large".
constexpr std::size_t kMaxFileBytes = 64u << 20;
// Inside one transmission frames are this far apart or more (SIRC ~15 ms, Bose ~26 ms); no
// protocol here has a silence this long inside a frame (NEC's longest is 4.5 ms).
constexpr std::int64_t kFrameGapUs = 10000;
// Key presses in these recordings are at least 148 ms apart; repeats of one held key at most 96 ms.
constexpr std::int64_t kPressGapUs = 120000;

// What the files' names and READMEs say: the keys pressed in order (one key: every transmission),
// and values stated in words.
struct FileFacts {
    // Compared with the part of the path after its last '/', so the folder does not matter.
    const char* fileName;
    // With one key, every capture of the file gets that name; with several, each press in order
    // takes the next key.
    std::vector<std::string> keys;
    std::map<std::string, std::int64_t> stated;
};

// Eleven keys: power, then digits 1 to 9, then 0.
const std::vector<std::string> kPowerThenDigits = {"power", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};

const std::vector<FileFacts>& fileFacts() {
    // Built once on first call. philips_unknown_numbers takes kPowerThenDigits without its final
    // "0", so it expects 10 presses.
    static const std::vector<FileFacts> facts = {
        {"tv_matsui_0001_button_av_hold.sr", {"av"}, {}},
        {"tv_matsui_0001_button_mute_hold_3x.sr", {"mute"}, {}},
        {"tv_matsui_0001_button_onetwodigits_hold.sr", {"onetwodigits"}, {}},
        {"tv_matsui_0001_button_power_hold_3x.sr", {"power"}, {}},
        {"tv_matsui_0001_buttons_1234567890_hold.sr", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, {}},
        // Up then down, in the order of the file name.
        {"tv_matsui_0001_buttons_programupdown_hold.sr", {"program up", "program down"}, {}},
        {"tv_matsui_0001_buttons_volumeupdown_hold.sr", {"volume up", "volume down"}, {}},
        {"joy_it_sbc_irc01_enter_no_repeat.sr", {"enter"}, {}},
        {"vcr_philips_0082_button1_hold.sr", {"1"}, {}},
        {"vcr_philips_0082_button1_hold_one_bogus_packet.sr", {"1"}, {}},
        {"vcr_philips_0082_button2_hold.sr", {"2"}, {}},
        {"vcr_philips_0082_button_standby_hold.sr", {"standby"}, {}},
        {"kathrein_rc674_numbers.sr", kPowerThenDigits, {}},
        {"philips_rc2143604_numbers.sr", kPowerThenDigits, {{"mode", 0}}},
        {"philips_unknown_numbers.sr",
         std::vector<std::string>(kPowerThenDigits.begin(), kPowerThenDigits.end() - 1),
         {{"mode", 0}}},
        {"ir_bose_button1_hold.sr", {"1"}, {}},
        {"ir_bose_button1_press.sr", {"1"}, {}},
        {"ir_nec_ru-m111_button1_hold.sr", {"1"}, {}},
        {"ir_nec_ru-m111_button1_press.sr", {"1"}, {}},
    };
    return facts;
}

// Prefix match on the path relative to the collection; any other folder yields an empty protocol.
std::string protocolOf(const std::string& fileName) {
    static const std::pair<const char*, const char*> kFolders[] = {
        {"ir/nec/", "NEC"}, {"ir/rc-5/", "RC5"}, {"ir/rc-6/", "RC6"}, {"ir/sirc/", "SIRC"}};
    for (const auto& [folder, protocol] : kFolders)
        if (fileName.starts_with(folder)) return protocol;
    return {};
}

// durations01us alternates marks (positive) and spaces (negative), starting with a mark.
// silenceBeforeUs is the idle time before the first mark, which nameKeys uses to find where a new
// key press starts.
struct Transmission {
    std::vector<std::int32_t> durations01us;
    std::int64_t silenceBeforeUs = 0;
};

class Splitter {
  public:
    // sampleRateHz must be above 0; readReceiverRuns returns an error instead of a rate of 0 or
    // less.
    Splitter(std::int64_t sampleRateHz, std::int64_t gapUs) : rate_(sampleRateHz), gapUs_(gapUs) {}

    // Truncates; at 1 MHz, 4500 samples give 4500 us.
    std::int64_t toUs(std::int64_t samples) const { return samples * 1'000'000 / rate_; }
    // Rounded to the nearest 0.1 us; false when it doesn't fit a duration.
    bool to01us(std::int64_t samples, std::int32_t& out) const {
        // Caps samples at 2^32 so that samples * 10,000,000 stays far below the int64 limit.
        if (samples > kMaxSamplesForDuration) return false;
        // Rounds half up: 1 sample at 3 MHz gives (10,000,000 + 1,500,000) / 3,000,000 = 3, that
        // is 0.3 us.
        const std::int64_t v = (samples * 10'000'000 + rate_ / 2) / rate_;
        if (v > 0x7FFFFFFF) return false;
        // A run too short to round to 0.1 us becomes 1 rather than 0, because 0 carries no sign to
        // tell a mark from a space.
        out = static_cast<std::int32_t>(std::max<std::int64_t>(v, 1));
        return true;
    }

    // Empty error on success. cutOff counts transmissions the end of the recording cut into (their
    // whole frames are kept).
    std::string split(const std::vector<SampleRun>& runs, std::vector<Transmission>& out, int& cutOff) const {
        // The caller only splits runs from a successful readReceiverRuns, which has at least one
        // run. On a tie the first longest run decides the idle level.
        const bool idleHigh = std::max_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
                                  return a.samples < b.samples;
                              })->high;
        Transmission current;
        std::int64_t silenceUs = 0;
        for (const auto& run : runs) {
            std::int32_t d01us = 0;
            if (run.high != idleHigh) {
                if (!to01us(run.samples, d01us)) return "a mark too long for a duration";
                // A transmission that starts at the very first sample keeps silenceBeforeUs 0.
                if (current.durations01us.empty()) current.silenceBeforeUs = silenceUs;
                current.durations01us.push_back(d01us);
                continue;
            }
            const std::int64_t us = toUs(run.samples);
            // This silence ends the open transmission and becomes the silenceBeforeUs of the next
            // one.
            if (us >= gapUs_) {
                if (!current.durations01us.empty()) out.push_back(std::move(current));
                current = Transmission();
                silenceUs = us;
            } else if (!current.durations01us.empty()) {
                if (!to01us(run.samples, d01us)) return "a space too long for a duration";
                current.durations01us.push_back(-d01us);
            } else {
                silenceUs = us; // short silence at the very start of the recording
            }
        }
        // Ending on a mark, or on a silence shorter than gapUs, means the last transmission was
        // cut off. keep becomes the index of its last space of 10 ms or more, and resize drops
        // that space and everything after it. For example, a 15 ms space at index 67 keeps entries
        // 0 to 66. With no such space keep stays 0 and the whole transmission is dropped. cutOff
        // counts the transmission either way.
        if (runs.back().high != idleHigh || toUs(runs.back().samples) < gapUs_) {
            // The recording stopped inside this transmission: keep its whole frames.
            auto& d = current.durations01us;
            const std::int64_t frameGap01us = kFrameGapUs * 10;
            std::size_t keep = 0;
            for (std::size_t i = 0; i < d.size(); ++i)
                if (d[i] < 0 && -static_cast<std::int64_t>(d[i]) >= frameGap01us) keep = i;
            if (!d.empty()) ++cutOff;
            if (keep > 0) {
                d.resize(keep);
                out.push_back(std::move(current));
            }
        } else if (!current.durations01us.empty()) {
            out.push_back(std::move(current));
        }
        return {};
    }

  private:
    static constexpr std::int64_t kMaxSamplesForDuration = std::int64_t{1} << 32;
    std::int64_t rate_;
    std::int64_t gapUs_;
};

void nameKeys(const FileFacts& facts, const std::vector<Transmission>& transmissions,
              std::vector<Capture>& captures, const std::string& fileName, LoadReport& report) {
    // One key names every capture, whatever the number of presses.
    if (facts.keys.size() == 1) {
        for (auto& c : captures)
            c.name = facts.keys.front();
        return;
    }
    std::vector<std::size_t> press(transmissions.size());
    std::size_t presses = 0;
    for (std::size_t i = 0; i < transmissions.size(); ++i) {
        // A silence of 120 ms or more starts a new press; the repeats of a held key, at most 96 ms
        // apart, stay in the press they belong to.
        if (i == 0 || transmissions[i].silenceBeforeUs >= kPressGapUs) ++presses;
        press[i] = presses - 1;
    }
    // When the count does not fit, every capture of the file stays unnamed rather than being named
    // out of step.
    if (presses != facts.keys.size()) {
        report.notes.push_back(fileName + ": " + std::to_string(presses) + " key presses where " +
                               std::to_string(facts.keys.size()) + " keys are named; left unnamed");
        return;
    }
    // captures[i] was built from transmissions[i], in the same order.
    for (std::size_t i = 0; i < captures.size(); ++i)
        captures[i].name = facts.keys[press[i]];
}

} // namespace

std::vector<Capture> parseSigrokSession(std::span<const std::uint8_t> archive, const std::string& fileName,
                                        LoadReport& report, std::int64_t gapUs) {
    std::vector<Capture> captures;
    ReceiverRuns receiver;
    std::string error = readReceiverRuns(archive, receiver);
    std::vector<Transmission> transmissions;
    int cutOff = 0;
    if (error.empty())
        error = Splitter(receiver.sampleRateHz, gapUs).split(receiver.runs, transmissions, cutOff);
    // Any error from reading or splitting skips the whole file, and no captures are returned for
    // it.
    if (!error.empty()) {
        ++report.filesSkipped;
        report.notes.push_back(fileName + ": " + error);
        return captures;
    }
    ++report.filesRead;
    if (cutOff > 0) {
        // Counts a cut-off transmission even when some of its whole frames were kept.
        report.itemsSkipped += cutOff;
        report.notes.push_back(fileName +
                               ": the recording ends inside a transmission; its cut-off frame is dropped");
    }

    const std::string protocol = protocolOf(fileName);
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is used.
    const std::string baseName = fileName.substr(fileName.find_last_of('/') + 1);
    const FileFacts* facts = nullptr;
    for (const auto& f : fileFacts())
        if (baseName == f.fileName) facts = &f;

    for (auto& t : transmissions) {
        Capture c;
        c.source = kSource;
        c.file = fileName;
        c.protocol = protocol;
        // Files with no row get empty stated values and no key names.
        if (facts) c.stated = facts->stated;
        // The durations are moved out, but nameKeys afterwards reads only silenceBeforeUs.
        c.durations01us = std::move(t.durations01us);
        captures.push_back(std::move(c));
    }
    if (facts) nameKeys(*facts, transmissions, captures, fileName, report);
    return captures;
}

std::vector<Capture> loadSigrokCaptures(const std::filesystem::path& folder, LoadReport* report,
                                        std::int64_t gapUs) {
    LoadReport local;
    // With no report given, notes and counts go to a local report that is discarded.
    LoadReport& r = report ? *report : local;
    std::vector<Capture> all;
    for (const auto& path : filesWithExtension(folder / "ir", ".sr")) {
        // protocolOf and the notes use this name, so its "ir/..." prefix decides the protocol.
        const std::string name = relativeName(path, folder);
        const auto bytes = base::readFileBytes(path, kMaxFileBytes);
        if (!bytes) {
            ++r.filesSkipped;
            r.notes.push_back(name + ": unreadable or too large");
            continue;
        }
        for (auto& c : parseSigrokSession(*bytes, name, r, gapUs))
            all.push_back(std::move(c));
    }
    return all;
}

} // namespace ir::testsupport
