#include "TTestRegistry.h"

#include <QTest>
#include <memory>

std::vector<TTestRegistry::Factory>& TTestRegistry::Factories() {
    static std::vector<Factory> factories;
    return factories;
}

int TTestRegistry::RunAll(int argc, char** argv) {
    int failures = 0;
    for (const auto& factory : Factories()) {
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
