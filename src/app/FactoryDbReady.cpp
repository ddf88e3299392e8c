/*
 * Moves the end of the factory database's load, which is reported on the load's thread, to the GUI
 * thread.
 */
#include "app/FactoryDbReady.h"

#include "app/AppContext.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace ir::app {

void whenFactoryDbEnded(AppContext& context, QObject& receiver,
                        std::function<void(const core::FactoryDbLoadOutcome&)> f) {
    // The QPointer becomes null when the receiver is destroyed, so the queued lambda checks it at
    // the moment it runs.
    QPointer<QObject> target(&receiver);
    context.factoryDbWithoutWaiting().WhenLoaded(
        [target, f = std::move(f)](const core::FactoryDbLoadOutcome& outcome) {
            // Called on the load's thread: the work is handed to the GUI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, f, outcome] {
                    if (target) f(outcome);
                },
                Qt::QueuedConnection);
        });
}

void whenFactoryDbLoaded(AppContext& context, QObject& receiver, std::function<void()> f) {
    whenFactoryDbEnded(context, receiver, [f = std::move(f)](const core::FactoryDbLoadOutcome& outcome) {
        // A load that ended broken is reported to whenFactoryDbEnded but filtered out here.
        if (outcome.loaded()) f();
    });
}

} // namespace ir::app
