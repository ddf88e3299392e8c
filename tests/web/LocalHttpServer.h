#pragma once
// A small HTTP server on 127.0.0.1 at a free port whose handlers each test writes itself: for
// replies the real web service never gives (broken, hostile, slow) and for looking at exactly
// what the client sent.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ir::web::testing {

// What a handler saw of one request.
struct SeenRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string path;
    httplib::Headers headers;
    std::string body;
};

class LocalHttpServer {
  public:
    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~LocalHttpServer() { stop(); }

    httplib::Server& server() { return *server_; }

    // Binds and serves; the port.
    int start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        EXPECT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        release();
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/root/"; }

    // Remembers the request (call from a handler).
    void see(const httplib::Request& req) {
        const std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.target, req.path, req.headers, req.body});
    }
    std::vector<SeenRequest> seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

    // For handlers that hold their reply back: waits until release() (or 30 s).
    void holdUntilReleased() {
        std::unique_lock lock(mutex_);
        ++held_;
        heldChanged_.notify_all();
        heldChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
    }
    // Waits until a handler is holding.
    void waitUntilHeld(int count = 1) {
        std::unique_lock lock(mutex_);
        heldChanged_.wait_for(lock, std::chrono::seconds(30), [&] { return held_ >= count; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        heldChanged_.notify_all();
    }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable heldChanged_;
    std::vector<SeenRequest> seen_;
    int held_ = 0;
    bool released_ = false;
};

} // namespace ir::web::testing
