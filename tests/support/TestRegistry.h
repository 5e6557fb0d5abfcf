#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace testsupport {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
int registerTestClass(const char *name, TestFactory factory);

} // namespace testsupport

// Registers a QtTest class; the folder's executable runs every registered class.
#define PLANOR_TEST_CLASS(Class)                                                                  \
    static const int planor_registered_##Class = ::testsupport::registerTestClass(                \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });

// Registers a QtTest class that needs no display: the build puts a file whose classes are all
// registered this way into the folder's program without a QApplication (see TestMain.cpp).
#define PLANOR_GUILESS_TEST_CLASS(Class) PLANOR_TEST_CLASS(Class)
