#pragma once
// A form's widget reached as the language files reach it: by its objectName. A missing one throws,
// which the test reports as its failure instead of crashing on a null pointer.

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace ir::fakes {

template <typename T> T* findChildNamed(const QObject* parent, const char* objectName) {
    T* child = parent == nullptr ? nullptr : parent->findChild<T*>(QLatin1String(objectName));
    if (child == nullptr)
        throw std::runtime_error(std::string("no child named ") + objectName + " of the type asked for");
    return child;
}

template <typename T> T* findChildNamed(const QObject& parent, const char* objectName) {
    return findChildNamed<T>(&parent, objectName);
}

} // namespace ir::fakes
