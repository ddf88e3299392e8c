#pragma once
// A fresh copy of the staged program folder per test, so nothing a test does reaches the build's
// own folder, and a fingerprint of a folder's files to show a run left them alone.

#include "app/AppContext.h"
#include "main/models/DeviceSession.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace ir::main::test {

class AppCopy {
  public:
    AppCopy();
    ~AppCopy();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Relative path -> size and content hash of every file under folder.
std::map<std::string, std::string> FolderFingerprint(const std::filesystem::path& folder);

// A fresh application context and its device side per test, made and freed in the program's order.
class TestRun {
  public:
    TestRun() : context_(std::make_unique<app::AppContext>()), devices_(std::make_unique<DeviceSession>(*context_)) {}
    ~TestRun() { end(); }
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;
    app::AppContext& context() const { return *context_; }
    DeviceSession& devices() const { return *devices_; }
    // Frees the device side and stops the background jobs (a fixture's TearDown, before its
    // simulator or web service goes).
    void end() {
        devices_->release();
        context_->jobs().stopAll();
    }

  private:
    std::unique_ptr<app::AppContext> context_;
    std::unique_ptr<DeviceSession> devices_;
};

// Points context at folder and loads its data files as start-up does.
void LoadRun(app::AppContext& context, const std::filesystem::path& folder);

} // namespace ir::main::test
