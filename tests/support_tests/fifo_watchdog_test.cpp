#include "support/FifoWatchdog.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ir::testsupport::FifoWatchdog;
using ir::testsupport::TempFolder;

// A reader blocked on opening a FIFO no one writes to is let go, and the watchdog says so.
TEST(FifoWatchdog, FreesAReaderThatWaitsOnTheFifo) {
    const TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoWatchdog watchdog(fifo, std::chrono::milliseconds(50));
    const int fd = ::open(fifo.c_str(), O_RDONLY); // blocks until the watchdog opens the other end
    ASSERT_GE(fd, 0);
    char byte = 0;
    EXPECT_EQ(::read(fd, &byte, 1), 0); // the writer closed again: end of file
    ::close(fd);
    EXPECT_TRUE(watchdog.stop());
}

TEST(FifoWatchdog, StoppedInTimeItTouchesNothing) {
    const TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoWatchdog watchdog(fifo);
    EXPECT_FALSE(watchdog.stop());
    EXPECT_FALSE(watchdog.stop()); // a second stop is harmless
}

} // namespace
