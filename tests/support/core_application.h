#pragma once
// GoogleTest programs have no application of their own; timers and queued calls need one.
#include <QCoreApplication>

inline void EnsureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "unit_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
