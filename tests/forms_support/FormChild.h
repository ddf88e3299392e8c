#pragma once
// A form's widget (or action) found by its objectName, the name the language files know: tests
// reach what a form keeps private this way. A name that finds nothing fails the test.

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace ir::fakes {

template <class T> T* child(const QObject& parent, const char* objectName) {
    T* found = parent.findChild<T*>(QLatin1String(objectName));
    if (found == nullptr) ADD_FAILURE() << "no " << objectName << " in " << parent.objectName().toStdString();
    return found;
}

} // namespace ir::fakes
