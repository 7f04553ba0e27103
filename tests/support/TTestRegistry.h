#pragma once

#include <QObject>
#include <functional>
#include <vector>

// Collects the test classes of one test program so that a program may hold
// several classes, each in its own file, and run them all.
class TTestRegistry {
  public:
    using Factory = std::function<QObject*()>;
    static std::vector<Factory>& Factories();
    static int RunAll(int argc, char** argv);
};

template <typename T> struct TTestRegistration {
    TTestRegistration() {
        TTestRegistry::Factories().push_back([] { return new T; });
    }
};

// Place after a test class: VENDRA_REGISTER_TEST(TWeekTest)
#define VENDRA_REGISTER_TEST(Class) static TTestRegistration<Class> s_registration_##Class;
