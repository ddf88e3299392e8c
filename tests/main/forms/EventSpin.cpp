/*
 * Polls done() while processing queued events in slices of up to 20 ms, with a 5 ms sleep between
 * polls, until it holds or ms have passed.
 */
#include "EventSpin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ir::main::test {

bool SpinUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace ir::main::test
