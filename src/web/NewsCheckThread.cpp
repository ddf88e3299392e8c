/*
 * Runs CheckServerNewInfo once on a jthread that the constructor starts, and reports the result
 * through two signals. Nothing is emitted once the thread is stopped or the client aborted.
 */
#include "web/NewsCheckThread.h"

namespace ir::web {

NewsCheckThread::NewsCheckThread(WebState& web, QObject* parent) : QObject(parent), web_(web), client_(web) {
    // No proxy, whatever the web settings hold.
    client_.setProxy({}, {});
    // The flags belong to the GUI thread: they are set there, as the answer arrives.
    connect(this, &NewsCheckThread::newsFlags, this, [this](bool tips, bool showAll) {
        ApplyNewsFlags(web_, {tips, showAll});
    });
    // Started last, after the connection above, so no signal is emitted before it is connected.
    thread_ = std::jthread([this](const std::stop_token& stop) { Execute(stop); });
}

NewsCheckThread::~NewsCheckThread() {
    // Abort comes first so a blocking transfer returns; the join then happens while every member
    // is still alive.
    Abort();
    thread_.request_stop();
    Wait();
}

void NewsCheckThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

void NewsCheckThread::Execute(const std::stop_token& stop) {
    client_.setStopToken(stop);
    NewsCounters counters;
    std::optional<NewsAnswerFlags> flags;
    const bool ok = CheckServerNewInfo(web_, client_, counters, true, flags);
    if (stop.stop_requested() || client_.aborted()) return;
    // The flags go out first, and the counters only when the check succeeded.
    if (flags) emit newsFlags(flags->ShowTipsPage, flags->ShowAllShares);
    if (ok) emit newsCounters(counters.UpCount, counters.sys, counters.RawCount);
}

} // namespace ir::web
