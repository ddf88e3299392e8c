// What the service leaves on disk and in its log: a private database, and one escaped log line
// per request.

#include "ServerFixture.h"

#include <mutex>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace ir::server;
using ir::server::testing::ServerFixture;

namespace {

using ServiceFilesTest = ServerFixture;

// Records each write it is given separately, as a terminal or file would take them in turn.
class WriteLog : public std::streambuf {
  public:
    std::string text() {
        const std::lock_guard lock(mutex_);
        return text_;
    }

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type ch) override {
        if (ch != traits_type::eof()) {
            const std::lock_guard lock(mutex_);
            text_ += static_cast<char>(ch);
        }
        return ch;
    }

  private:
    std::mutex mutex_;
    std::string text_;
};

unsigned modeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(ServiceFilesTest, TheDatabaseIsReadableByItsOwnerOnly) {
    newUser("someone");
    const auto db = dataDir_ / IrServer::kDatabaseName;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = db.string() + suffix;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(modeOf(file), 0600u) << file;
    }
    // A file an older server left readable is narrowed when opened.
    server_->stop();
    server_.reset();
    ::chmod(db.c_str(), 0644);
    restart(ServerLimits{});
    EXPECT_EQ(modeOf(db), 0600u);
}

TEST_F(ServiceFilesTest, EachRequestIsOneWholeEscapedLogLine) {
    WriteLog buffer;
    std::ostream log(&buffer);
    server_->setLog(&log);
    // A percent-encoded line end would start a forged line of its own.
    auto forged = get("/root/static/a%0D%0AGET%20/root/admin%20200");
    ASSERT_TRUE(forged);
    constexpr int kThreads = 8;
    constexpr int kEach = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                get("/root/static/file-" + std::to_string(t) + "-" + std::string(200, 'x'));
        });
    for (auto& t : threads)
        t.join();
    server_->stop();
    server_->setLog(nullptr);

    std::istringstream lines(buffer.text());
    const std::regex whole(R"((GET|POST|DELETE) /\S* \d{3})");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
        EXPECT_NE(line.rfind("GET /root/admin", 0), 0u) << "a forged line";
    }
    EXPECT_EQ(count, 1 + kThreads * kEach);
    EXPECT_NE(buffer.text().find("GET /root/static/a\\x0d\\x0aGET\\x20/root/admin\\x20200 404"),
              std::string::npos)
        << buffer.text().substr(0, 300);
}

} // namespace
