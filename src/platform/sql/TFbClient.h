#pragma once

#include "platform/sql/TEngineTypes.h"

// The client library's own header stays behind this one, which only the SQL
// layer's sources include.
#include <ibase.h>

#include <QString>
#include <memory>

// The Firebird client library, opened at run time by name so that the
// settings decide which library (embedded engine or network client) serves
// the connection. Only the entry points the program uses are resolved.
class TFbClient {
  public:
    // Opens the library; raises EError "EDatabaseError" with the loader's text
    // when the library or one of its entry points is missing.
    static std::shared_ptr<TFbClient> Load(const QString& libraryName);
    ~TFbClient();

    QString LibraryName() const { return FLibraryName; }
    // Renders a status vector as the engine's own message lines.
    QString ErrorText(const ISC_STATUS* status) const;
    // Raises EError "EDatabaseError" with the engine's message when the
    // status vector holds an error.
    void Check(const ISC_STATUS* status) const;
    // True when the status vector names the error code among its errors
    // (the first is the general one, those after it say more).
    static bool Reports(const ISC_STATUS* status, ISC_STATUS code);

#define VENDRA_FB_FUNCTION(name) decltype(&::name) name = nullptr;
    VENDRA_FB_FUNCTION(isc_attach_database)
    VENDRA_FB_FUNCTION(isc_detach_database)
    VENDRA_FB_FUNCTION(isc_start_multiple)
    VENDRA_FB_FUNCTION(isc_commit_transaction)
    VENDRA_FB_FUNCTION(isc_rollback_transaction)
    VENDRA_FB_FUNCTION(isc_dsql_allocate_statement)
    VENDRA_FB_FUNCTION(isc_dsql_prepare)
    VENDRA_FB_FUNCTION(isc_dsql_describe)
    VENDRA_FB_FUNCTION(isc_dsql_describe_bind)
    VENDRA_FB_FUNCTION(isc_dsql_execute2)
    VENDRA_FB_FUNCTION(isc_dsql_fetch)
    VENDRA_FB_FUNCTION(isc_dsql_free_statement)
    VENDRA_FB_FUNCTION(isc_dsql_sql_info)
    VENDRA_FB_FUNCTION(isc_open_blob2)
    VENDRA_FB_FUNCTION(isc_create_blob2)
    VENDRA_FB_FUNCTION(isc_get_segment)
    VENDRA_FB_FUNCTION(isc_put_segment)
    VENDRA_FB_FUNCTION(isc_close_blob)
    VENDRA_FB_FUNCTION(fb_interpret)
    VENDRA_FB_FUNCTION(isc_sqlcode)
    VENDRA_FB_FUNCTION(isc_sql_interprete)
    VENDRA_FB_FUNCTION(fb_cancel_operation)
    VENDRA_FB_FUNCTION(isc_service_attach)
    VENDRA_FB_FUNCTION(isc_service_start)
    VENDRA_FB_FUNCTION(isc_service_query)
    VENDRA_FB_FUNCTION(isc_service_detach)
#undef VENDRA_FB_FUNCTION

  private:
    TFbClient() = default;
    void* FHandle = nullptr;
    QString FLibraryName;
};
