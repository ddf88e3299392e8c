#pragma once
// The code chooser answered in the user's place, for tests where it is only the way a code comes
// in: take gives the code it closes with (nothing: Cancel); every other dialog goes to others.

#include "FakePrompts.h"
#include "library/forms/CodeChooserDialog.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>

namespace ir::main::test {

using ChooserTake = std::function<std::optional<library::ChooserResult>(library::forms::CodeChooserDialog&)>;

inline fakes::FakePrompts::DialogAnswer answeringChooser(ChooserTake take,
                                                         fakes::FakePrompts::DialogAnswer others = {}) {
    return [take = std::move(take), others = std::move(others)](QDialog& dialog) {
        if (auto* chooser = qobject_cast<library::forms::CodeChooserDialog*>(&dialog)) {
            std::optional<library::ChooserResult> chosen = take(*chooser);
            if (!chosen) return false;
            chooser->acceptWith(std::move(*chosen));
            return true;
        }
        return others ? others(dialog) : false;
    };
}

} // namespace ir::main::test
