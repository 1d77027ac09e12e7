/*
 * Creates a private PostgreSQL cluster. It finds the newest installed server, runs initdb in a
 * temporary folder with trust authentication, and starts the server on a Unix socket in that
 * folder. Each failing step sets error_ and returns early. Under root the folder is handed to
 * nobody, and every server command runs through runuser as nobody. running_ records whether the
 * server is up, so the destructor stops only a running server, in immediate mode.
 */
#include "pg_cluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int Port = 5432; // names the socket only: each cluster has a folder of its own
const QString User = QStringLiteral("konf");

// The newest server installed: /usr/lib/postgresql/<version>/bin.
QString serverBin() {
    // Version folders are sorted by numeric value, so 10 ranks above 9; a non-numeric name sorts
    // as 0. The first from the top that has initdb wins, and the result is empty when none has it.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (QFile::exists(versions.filePath(*it + "/bin/initdb")))
            return versions.filePath(*it + "/bin");
    return {};
}

} // namespace

PgCluster::PgCluster() {
    bin_ = serverBin();
    if (bin_.isEmpty()) {
        error_ = "PostgreSQL is not installed (scripts/setup installs it)";
        return;
    }
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return;
    }
    asNobody_ = ::geteuid() == 0;
    if (asNobody_) {
        const passwd* nobody = ::getpwnam("nobody");
        // Only the top folder is chowned; initdb, running as nobody, creates data inside it.
        if (!nobody || ::chown(QFile::encodeName(dir_.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            error_ = "cannot hand the cluster's folder to nobody";
            return;
        }
    }
    QString output;
    // No passwords (trust) and the C locale; --no-sync skips flushing to disk so initdb ends
    // sooner.
    if (!run({bin_ + "/initdb", "-D", dir_.path() + "/data", "-U", User, "-A", "trust", "-E", "UTF8",
              "--locale=C", "--no-sync"},
             &output)) {
        error_ = "initdb failed: " + output;
        return;
    }
    Start();
}

PgCluster::~PgCluster() {
    if (running_)
        run({bin_ + "/pg_ctl", "-D", dir_.path() + "/data", "-m", "immediate", "-w", "stop"});
}

bool PgCluster::Start() {
    QString output;
    // -k puts the socket in the folder, an empty listen_addresses turns TCP off, and -F turns
    // fsync off.
    const QString options =
        QStringLiteral("-k %1 -p %2 -c listen_addresses='' -F -c max_connections=200").arg(dir_.path()).arg(Port);
    // -w with -t 60 waits up to 60 seconds for the server to accept connections; on failure the
    // server log is appended to the message.
    if (!run({bin_ + "/pg_ctl", "-D", dir_.path() + "/data", "-l", dir_.path() + "/server.log", "-o", options,
              "-w", "-t", "60", "start"},
             &output)) {
        QFile log(dir_.path() + "/server.log");
        // A log that cannot be opened adds nothing to the message.
        log.open(QIODevice::ReadOnly);
        error_ = "the server did not start: " + output + QString::fromUtf8(log.readAll());
        return false;
    }
    running_ = true;
    // A successful start clears any error left by an earlier failed start.
    error_.clear();
    return true;
}

bool PgCluster::Stop() {
    if (!running_)
        return true;
    // If the fast stop fails, running_ stays true, so the destructor tries again in immediate
    // mode.
    running_ = !run({bin_ + "/pg_ctl", "-D", dir_.path() + "/data", "-m", "fast", "-w", "stop"});
    return !running_;
}

RegisterSettings PgCluster::Settings() const {
    RegisterSettings settings;
    // A folder path as host makes libpq use the Unix socket in that folder; the settings are
    // returned whether or not the server runs.
    settings.host = dir_.path();
    settings.port = Port;
    settings.database = QStringLiteral("postgres");
    settings.user = User;
    return settings;
}

bool PgCluster::run(const QStringList& command, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server's own folder is its working folder: nobody may not enter the test's.
    process.setWorkingDirectory(dir_.path());
    // runuser needs root, and asNobody_ is set only when running as root.
    if (asNobody_)
        process.start("runuser", QStringList{"-u", "nobody", "--"} + command);
    else
        process.start(command.first(), command.mid(1));
    // Output is read even after the 120 s timeout; a timed-out or crashed command counts as
    // failed.
    const bool ended = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
