#include "TTestRegistry.h"

#include <QMetaMethod>
#include <QSet>
#include <QTest>
#include <memory>

namespace {
// Options of QTest that take the next argument as their value.
const QSet<QByteArray> kOptionsWithValue = {
    "-o",          "-eventdelay",  "-keydelay",     "-mousedelay",   "-maxwarnings",
    "-iterations", "-median",      "-minimumvalue", "-minimumtotal", "-seed",
    "-repeat",     "-perfcounter", "-platform"};

struct TArguments {
    std::vector<char*> Options;   // argv[0] and every option with its value
    std::vector<char*> Functions; // test function names, "name" or "name:tag"
};

TArguments SplitArguments(int argc, char** argv) {
    TArguments split;
    split.Options.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith('-')) {
            split.Functions.push_back(argv[i]);
            continue;
        }
        split.Options.push_back(argv[i]);
        if (kOptionsWithValue.contains(arg) && i + 1 < argc)
            split.Options.push_back(argv[++i]);
    }
    return split;
}

bool HasTestFunction(const QObject& test, const QByteArray& function) {
    const QByteArray name =
        function.left(function.indexOf(':') < 0 ? function.size() : function.indexOf(':'));
    const QMetaObject* meta = test.metaObject();
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        if (method.methodType() == QMetaMethod::Slot && method.parameterCount() == 0 &&
            method.name() == name)
            return true;
    }
    return false;
}

// The arguments for one class: the options, and of the named functions only
// those the class has. Empty when functions were named and the class has
// none of them.
std::vector<char*> ArgumentsFor(const QObject& test, const TArguments& split) {
    std::vector<char*> args = split.Options;
    if (split.Functions.empty())
        return args;
    bool any = false;
    for (char* function : split.Functions)
        if (HasTestFunction(test, function)) {
            args.push_back(function);
            any = true;
        }
    return any ? args : std::vector<char*>();
}
} // namespace

std::vector<TTestRegistry::Factory>& TTestRegistry::Factories() {
    static std::vector<Factory> factories;
    return factories;
}

// Runs every registered class; with test function names on the command
// line, only the classes that have them, each with its own functions, so a
// name given for one class is not reported missing by the others.
int TTestRegistry::RunAll(int argc, char** argv) {
    const TArguments split = SplitArguments(argc, argv);
    int failures = 0;
    int ran = 0;
    for (const auto& factory : Factories()) {
        std::unique_ptr<QObject> test(factory());
        std::vector<char*> args = ArgumentsFor(*test, split);
        if (args.empty())
            continue;
        ++ran;
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    if (ran == 0 && !Factories().empty()) {
        // No class has the named functions: let QTest say so.
        std::unique_ptr<QObject> test(Factories().front()());
        return QTest::qExec(test.get(), argc, argv) == 0 ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
