#pragma once
// Work that needs the run's factory database, started once its load (begun at start-up) has
// ended, without holding the GUI thread until then.

#include "core/FactoryDb.h"

#include <QObject>
#include <functional>

namespace ir::app {

class AppContext;

// Runs f with the outcome on the GUI thread once the factory database's load has ended: queued,
// also when it already has. Never for a load that was stopped, nor once receiver has gone.
void whenFactoryDbEnded(AppContext& context, QObject& receiver,
                        std::function<void(const core::FactoryDbLoadOutcome&)> f);
// The same for work that needs the whole database: never when it is broken.
void whenFactoryDbLoaded(AppContext& context, QObject& receiver, std::function<void()> f);

} // namespace ir::app
