#include "app/FactoryDbReady.h"

#include "app/AppContext.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace ir::app {

void whenFactoryDbLoaded(AppContext& context, QObject& receiver, std::function<void()> f) {
    QPointer<QObject> target(&receiver);
    context.factoryDbWithoutWaiting().WhenLoaded(
        [target, f = std::move(f)](const core::FactoryDbLoadOutcome& outcome) {
            if (!outcome.loaded()) return;
            // Called on the load's thread: the work is handed to the GUI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, f] {
                    if (target) f();
                },
                Qt::QueuedConnection);
        });
}

} // namespace ir::app
