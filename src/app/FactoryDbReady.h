#pragma once
// Work that needs the run's whole factory database, started once its load (begun at start-up) has
// ended, without holding the GUI thread until then.

#include <QObject>
#include <functional>

namespace ir::app {

class AppContext;

// Runs f on the GUI thread once the factory database has loaded whole: queued, also when it
// already has. Never when it is broken or its load was stopped, nor once receiver has gone.
void whenFactoryDbLoaded(AppContext& context, QObject& receiver, std::function<void()> f);

} // namespace ir::app
