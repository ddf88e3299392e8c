#pragma once
// The news thread of the code chooser: asks the web service once for the news counters (with the
// program version, its own client without proxy) and hands them to the GUI thread. Made and
// started by the chooser; its destructor aborts the transfer, stops the thread and waits for it.

#include "web/HttpClient.h"
#include "web/WebRequests.h"

#include <QObject>
#include <thread>

namespace ir::web {

class NewsCheckThread : public QObject {
    Q_OBJECT
  public:
    // Starts at once. Signals arrive on the thread this object lives in (the GUI thread), where
    // the flags are applied to web; web outlives this object.
    explicit NewsCheckThread(WebState& web, QObject* parent = nullptr);
    ~NewsCheckThread() override;

    // Ends the transfer; from any thread.
    void Abort() { client_.abort(); }
    // Waits for the thread to end (the signals may still be on their way).
    void Wait();

  signals:
    // The counters of a readable answer (the chooser's ShowNewsCounters).
    void newsCounters(int upCount, int sys, int rawCount);
    // What a readable answer said about the tips page and the unfiltered owner list; the run's
    // flags are set from it on the GUI thread.
    void newsFlags(bool showTipsPage, bool showAllShares);

  private:
    void Execute(const std::stop_token& stop);

    WebState& web_;
    HttpClient client_;
    std::jthread thread_;
};

} // namespace ir::web
