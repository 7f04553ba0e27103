/*
 * Loads a Firebird client library by name with dlopen, resolves each entry point the SQL layer
 * calls into a member of one TFbClient, and hands that same object to every later Load of the
 * name. The static assertions tie the engine types that the SQL headers declare to the library's
 * own. The error helpers read the engine's status vector: ErrorText renders it with fb_interpret,
 * Check raises EError when the vector holds an error, and Reports searches it for one code.
 */
#include "platform/sql/TFbClient.h"

#include "base/EError.h"
#include "platform/sql/TEngineLockFolder.h"

#include <QHash>
#include <dlfcn.h>
#include <type_traits>

static_assert(std::is_same_v<TEngineHandle, FB_API_HANDLE>);
static_assert(std::is_same_v<TEngineStatus, ISC_STATUS>);
static_assert(std::is_same_v<GDS_QUAD_t, ISC_QUAD>);

namespace {

// Exception class name given to every EError raised in this file.
const QString kDatabaseError = QStringLiteral("EDatabaseError");

// A client library stays loaded for the rest of the process once opened: the
// engine starts threads of its own and must not be unloaded under them.
QHash<QString, std::shared_ptr<TFbClient>>& LoadedLibraries() {
    // Keyed by the name exactly as given, so two spellings of one library make two entries.
    static QHash<QString, std::shared_ptr<TFbClient>> libraries;
    return libraries;
}

} // namespace

std::shared_ptr<TFbClient> TFbClient::Load(const QString& libraryName) {
    auto& loaded = LoadedLibraries();
    // A later Load of a name already loaded returns the cached object and does not touch the
    // loader again.
    if (auto found = loaded.value(libraryName))
        return found;

    // The lock folder is named before the engine starts in this process.
    TEngineLockFolder::UseUserFolder();
    // RTLD_NOW resolves the library's own symbols at load time, so a library that cannot be linked
    // fails here. RTLD_LOCAL keeps its symbols out of the global namespace, so they are reached
    // only through dlsym.
    void* handle = ::dlopen(libraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EError(QStringLiteral("Firebird client library [%1] could not be loaded: %2")
                         .arg(libraryName, QString::fromLocal8Bit(::dlerror())),
                     kDatabaseError);

    std::shared_ptr<TFbClient> client(new TFbClient);
    client->FHandle = handle;
    client->FLibraryName = libraryName;
    // decltype of the member yields a reference to the member, so remove_reference gives the
    // function-pointer type that dlsym's void pointer is cast to.
    auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        if (!function)
            throw EError(QStringLiteral("Firebird client library [%1] lacks the entry point %2")
                             .arg(libraryName, QString::fromLatin1(name)),
                         kDatabaseError);
    };
// The macro uses each member's name as the symbol name, so a member must be spelled exactly as the
// library exports it. A missing entry point throws before the client is inserted into the cache.
#define VENDRA_RESOLVE(name) resolve(client->name, #name);
    VENDRA_RESOLVE(isc_attach_database)
    VENDRA_RESOLVE(isc_detach_database)
    VENDRA_RESOLVE(isc_start_multiple)
    VENDRA_RESOLVE(isc_commit_transaction)
    VENDRA_RESOLVE(isc_rollback_transaction)
    VENDRA_RESOLVE(isc_dsql_allocate_statement)
    VENDRA_RESOLVE(isc_dsql_prepare)
    VENDRA_RESOLVE(isc_dsql_describe)
    VENDRA_RESOLVE(isc_dsql_describe_bind)
    VENDRA_RESOLVE(isc_dsql_execute2)
    VENDRA_RESOLVE(isc_dsql_fetch)
    VENDRA_RESOLVE(isc_dsql_free_statement)
    VENDRA_RESOLVE(isc_dsql_sql_info)
    VENDRA_RESOLVE(isc_open_blob2)
    VENDRA_RESOLVE(isc_create_blob2)
    VENDRA_RESOLVE(isc_get_segment)
    VENDRA_RESOLVE(isc_put_segment)
    VENDRA_RESOLVE(isc_close_blob)
    VENDRA_RESOLVE(fb_interpret)
    VENDRA_RESOLVE(isc_sqlcode)
    VENDRA_RESOLVE(isc_sql_interprete)
    VENDRA_RESOLVE(fb_cancel_operation)
    VENDRA_RESOLVE(isc_service_attach)
    VENDRA_RESOLVE(isc_service_start)
    VENDRA_RESOLVE(isc_service_query)
    VENDRA_RESOLVE(isc_service_detach)
#undef VENDRA_RESOLVE
    loaded.insert(libraryName, client);
    return client;
}

TFbClient::~TFbClient() = default;

QString TFbClient::ErrorText(const ISC_STATUS* status) const {
    QStringList lines;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    // fb_interpret writes one message line and moves vector past the clusters that line used. It
    // returns 0 once nothing is left. A line longer than the 1024-byte buffer comes back cut.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromUtf8(buffer);
    if (lines.isEmpty())
        lines << QStringLiteral("Unknown database error");
    return lines.join(QLatin1Char('\n'));
}

void TFbClient::Check(const ISC_STATUS* status) const {
    // Every status vector starts with 1 (isc_arg_gds), and status[1] holds the error code, 0
    // meaning success.
    if (status[0] == 1 && status[1] != 0)
        throw EError(ErrorText(status), kDatabaseError);
}

bool TFbClient::Reports(const ISC_STATUS* status, ISC_STATUS code) {
    // Clusters of an argument type and its value; a string with an explicit
    // length takes one more word.
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        if (item[0] == isc_arg_gds && item[1] == code)
            return true;
        // For {isc_arg_gds, A, isc_arg_cstring, length, pointer, isc_arg_gds, B, isc_arg_end} the
        // walk visits offsets 0, 2 and 5, so both A and B are found.
        item += item[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}
