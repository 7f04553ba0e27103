/*
 * Builds Firebird service-manager requests for backup and restore and runs them on the server
 * named by a remote database name. The constructor keeps the login and splits the name into
 * service manager and server path. Backup and Restore encode their action, file names and options
 * into a request and hand it to Run, which attaches to the service manager, starts the action,
 * then polls for output lines until none remain. TServiceHandle detaches the service when Run
 * leaves, also when an error is thrown.
 */
#include "platform/sql/TBackupService.h"

#include "base/EError.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TDatabaseName.h"
#include "platform/sql/TFbClient.h"
#include "platform/sql/TParameterBlock.h"

namespace {

// Start parameters: two-byte little-endian lengths.
void AppendStartText(QByteArray& spb, char code, const QString& text) {
    // Texts are cut to 65535 bytes, the most a two-byte length can state; a 300-byte path is
    // written as 0x2C 0x01 followed by its bytes.
    const QByteArray bytes = text.toUtf8().left(65535);
    spb.append(code);
    spb.append(char(bytes.size() & 0xFF));
    spb.append(char((bytes.size() >> 8) & 0xFF));
    spb.append(bytes);
}

void AppendStartInteger(QByteArray& spb, char code, quint32 value) {
    spb.append(code);
    // Four bytes, least significant first: 0x00000020 becomes 20 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        spb.append(char((value >> shift) & 0xFF));
}

// The service handle is detached whatever happens to the service.
struct TServiceHandle {
    // Refers to the client that Run holds through its shared_ptr; that pointer is declared before
    // the handle, so the client outlives it.
    TFbClient& Client;
    TEngineHandle Handle = 0;
    ~TServiceHandle() {
        // A zero handle means the attach never succeeded, so there is nothing to detach; the
        // detach status is not checked.
        if (Handle != 0) {
            ISC_STATUS_ARRAY status;
            Client.isc_service_detach(status, &Handle);
        }
    }
};

} // namespace

TBackupService::TBackupService(const TDatabase& database)
    : FLibraryName(database.LibraryName), FUserName(database.UserName),
      FPassword(database.Password) {
    const TDatabaseName name(database.DBName);
    // A local database has no service manager to run on, so it is refused at construction.
    if (!name.IsRemote())
        throw EError(QStringLiteral("Database %1 is not on a server").arg(database.DBName),
                     QStringLiteral("EDatabaseError"));
    FServiceManager = name.ServiceManager();
    FServerPath = name.Path();
}

QStringList TBackupService::Backup(const QString& serverFile, const TLineHandler& onLine) const {
    QByteArray request(1, char(isc_action_svc_backup));
    AppendStartText(request, isc_spb_dbname, FServerPath);
    AppendStartText(request, isc_spb_bkp_file, serverFile);
    // isc_spb_verbose takes no value, so only its code is appended; it makes the service report
    // the lines that the query loop reads.
    request.append(char(isc_spb_verbose));
    return Run(request, onLine);
}

QStringList TBackupService::Restore(const QString& serverFile, const TLineHandler& onLine) const {
    QByteArray request(1, char(isc_action_svc_restore));
    AppendStartText(request, isc_spb_bkp_file, serverFile);
    AppendStartText(request, isc_spb_dbname, FServerPath);
    // isc_spb_res_replace lets the restore overwrite the existing database at FServerPath.
    AppendStartInteger(request, isc_spb_options, isc_spb_res_replace);
    request.append(char(isc_spb_verbose));
    return Run(request, onLine);
}

// Starts the service and reads its output line by line until it ends; an
// error of the service arrives in the status of a query.
QStringList TBackupService::Run(const QByteArray& request, const TLineHandler& onLine) const {
    const std::shared_ptr<TFbClient> client = TFbClient::Load(FLibraryName);
    QByteArray attach;
    attach.append(char(isc_spb_version));
    attach.append(char(isc_spb_current_version));
    // An empty user name or password is left out of the attach block rather than sent empty.
    if (!FUserName.isEmpty())
        TParameterBlock::AppendShortText(attach, isc_spb_user_name, FUserName);
    if (!FPassword.isEmpty())
        TParameterBlock::AppendShortText(attach, isc_spb_password, FPassword);
    const QByteArray manager = FServiceManager.toUtf8();
    ISC_STATUS_ARRAY status;
    TServiceHandle service{*client};
    client->isc_service_attach(status, ushort(manager.size()), manager.constData(), &service.Handle,
                               ushort(attach.size()), attach.constData());
    client->Check(status);
    client->isc_service_start(status, &service.Handle, nullptr, ushort(request.size()),
                              request.constData());
    client->Check(status);

    QStringList lines;
    const char items[] = {char(isc_info_svc_line)};
    char buffer[16384];
    for (;;) {
        client->isc_service_query(status, &service.Handle, nullptr, 0, nullptr, sizeof items, items,
                                  sizeof buffer, buffer);
        client->Check(status);
        // The reply starts with the item code; anything else, such as an end marker, ends the
        // loop.
        if (buffer[0] != char(isc_info_svc_line))
            break;
        // The line length is a two-byte little-endian count after the code; 0 means the service
        // has no more output.
        const int length = uchar(buffer[1]) | (uchar(buffer[2]) << 8);
        if (length == 0)
            break;
        // The length is capped so that a line is never read past the buffer: a stated 20000 bytes
        // is cut to 16381.
        const QString line = QString::fromUtf8(buffer + 3, qMin(length, int(sizeof buffer) - 3));
        lines << line;
        if (onLine)
            onLine(line);
    }
    return lines;
}
