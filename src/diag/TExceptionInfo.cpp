/*
 * Rethrows a captured exception to read its class name and message according to its type, and
 * walks TException chains through Previous.
 */
#include "diag/TExceptionInfo.h"

#include "base/EError.h"
#include "base/TException.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString DemangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw implementation-specific type name is used.
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

TExceptionInfo::TExceptionInfo(const std::exception_ptr& exc) {
    // These stay "unknown" for a null pointer and for a thrown type not caught by the handlers
    // below.
    FClassName = FMessage = QStringLiteral("unknown");
    if (!exc)
        return;
    try {
        std::rethrow_exception(exc);
    } catch (const TException& e) {
        FClassName = e.ClassName();
        FMessage = e.Message();
        FIsTException = true;
        FDateTime = e.DateTime();
        FPrevious = e.Previous();
    } catch (const EError& e) {
        FClassName = e.ClassName();
        FMessage = e.Message();
    } catch (const std::exception& e) {
        FClassName = DemangledName(typeid(e));
        FMessage = QString::fromUtf8(e.what());
    } catch (...) {
    }
}

QStringList TExceptionInfo::Messages(std::exception_ptr exc) {
    constexpr int kChainLimit = 20;
    QStringList messages;
    // The cap of 20 makes sure a chain that leads back to itself still ends.
    while (exc && messages.size() < kChainLimit) {
        const TExceptionInfo info(exc);
        messages << info.Message();
        // Only a TException carries a Previous, so the chain ends at the first exception of any
        // other type.
        exc = info.IsTException() ? info.Previous() : nullptr;
    }
    return messages;
}
