#pragma once
// A fresh application context and its device side per test, made and freed in the program's order.

#include "app/AppContext.h"
#include "main/models/DeviceSession.h"

#include <memory>

namespace ir::main::test {

class TestRun {
  public:
    TestRun()
        : context_(std::make_unique<app::AppContext>()),
          devices_(std::make_unique<DeviceSession>(*context_)) {}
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

} // namespace ir::main::test
