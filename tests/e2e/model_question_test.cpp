// Programming a remote that holds another known model: the transfer asks first, a No leaves the
// remote's image as it was, and config.ini [mimi] igxh=1 programs without asking. The remote keeps its
// model id (it is the remote's own), so every Program of it meets the question again.
#include "ProgramChecks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ir::device::e2e {
namespace {

constexpr std::uint16_t kProjectModel = 0x1234;
constexpr std::uint16_t kRemoteModel = 0x2222;

class ModelQuestion : public ::testing::TestWithParam<RemoteKind> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Library().empty()) << "the shipped library did not build";
        std::string error;
        ASSERT_TRUE(StartRemote(rig, GetParam(), error)) << error;
        project = ProgrammedProject(kProjectModel, 2);
        image = BuildProjectImage(project);
        ASSERT_FALSE(image.empty());
        folder = std::filesystem::temp_directory_path() / ("e2e_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // config.ini with [mimi] igxh as given; none at all for an empty value.
    std::filesystem::path ConfigIni(const std::string& igxh) {
        const std::filesystem::path path = folder / "config.ini";
        std::filesystem::remove(path);
        if (!igxh.empty()) std::ofstream(path) << "[Config]\r\nlang=1\r\n[mimi]\r\nigxh=" << igxh << "\r\n";
        return path;
    }

    SimRig rig;
    core::Project project;
    ByteArray image;
    std::filesystem::path folder;
};

TEST_P(ModelQuestion, AnotherKnownModelIsAskedAboutUnlessConfigSaysIgnore) {
    struct Step {
        const char* what;
        std::string igxh;
        bool remoteModelKnown;
        bool answerYes;
        bool asked;
        bool programmed;
    };
    const Step steps[] = {
        {"no config.ini, No", "", true, false, true, false},
        {"igxh=0, Yes", "0", true, true, true, true},
        {"igxh=1", "1", true, false, false, true},
        {"igxh=0, the remote's model unknown", "0", false, false, false, true},
    };
    ASSERT_TRUE(PutProgrammedRemote(rig, GetParam().chipType, kRemoteModel, 5));
    std::uint16_t counter = 5;
    Transfer transfer(*rig.link, rig.pub);
    for (const Step& step : steps) {
        ModelNames names{{kProjectModel, "RC-Test"}};
        if (step.remoteModelKnown) names[kRemoteModel] = "RC-Other";
        TransferSettings settings = MakeSettings(kProjectModel, names, IsSerialDevice(GetParam().device));
        settings.ignoreModel = false;
        settings.configIni = ConfigIni(step.igxh);
        transfer.answerYes = step.answerYes;
        const ByteArray before = rig.Memory();
        const DeviceDateHour stampedBefore = LocalDateHourNow();
        transfer.Start(settings, {TransferOperation::Program, image, {}});
        ASSERT_TRUE(transfer.RunToResult()) << step.what;
        const TransferLog& log = transfer.Log();
        EXPECT_EQ(log.questions,
                  step.asked ? std::vector<std::string>{"text108:RC-Other"} : std::vector<std::string>{})
            << step.what;
        EXPECT_EQ(log.value > 0, step.programmed) << step.what;
        const ByteArray memory = rig.Memory();
        if (!step.programmed) {
            // The HID Program sets the mode bytes of a type 3 chip before it looks at the model.
            ByteArray expected = before;
            if (GetParam().chipType == 3) std::fill_n(expected.begin() + 8, 4, kModeProgramProgram);
            EXPECT_TRUE(memory == expected) << step.what << ": the remote changed";
            continue;
        }
        const ByteArray sealed =
            MatchingSealedImage(memory, image, stampedBefore, LocalDateHourNow(), counter, 0);
        EXPECT_FALSE(sealed.empty()) << step.what << ": the remote does not hold the sealed image";
        EXPECT_EQ(ImageWord(memory, 12), kRemoteModel) << step.what;
        ++counter;
    }
}

INSTANTIATE_TEST_SUITE_P(Programmers, ModelQuestion, ::testing::Values(kDaloType3, kSerial19200),
                         RemoteKindName);

} // namespace
} // namespace ir::device::e2e
