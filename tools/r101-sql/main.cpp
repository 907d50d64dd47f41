// r101-sql: Oracle-dialect SQL from the command line, through the module's own
// database layer: the suite's log-on (user password, role, session set-up) on
// a connection-data file, or any SQLite file read-only. Rows come out as
// tab-separated text; nothing is ever written to the database.
#include "ProcessGuard.h"
#include "ReportSession.h"
#include "ResultText.h"
#include "SqlShellOptions.h"
#include "StatementScript.h"
#include "db/dialect/OracleDialect.h"
#include "db/dialect/SqlTokenizer.h"
#include "db/sqlite/SqliteBackend.h"
#include "session/RolePasswordConfig.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Standard input is a script typed or piped by a person: far below this.
constexpr qint64 maxScriptBytes = 16 * 1024 * 1024;

// To its end, however slowly a pipe brings it: each read waits for more
// until the writer closes its end.
QString readStandardInput()
{
    QByteArray script;
    char chunk[65536];
    while (script.size() <= maxScriptBytes) {
        const size_t read = std::fread(chunk, 1, sizeof chunk, stdin);
        script.append(chunk, qsizetype(read));
        if (read < sizeof chunk) {
            if (std::ferror(stdin))
                throw std::runtime_error("não foi possível ler a entrada padrão");
            if (std::feof(stdin))
                break;
        }
    }
    if (script.size() > maxScriptBytes)
        throw std::runtime_error("a entrada padrão passa de 16 MiB");
    return QString::fromUtf8(script);
}

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString translation(const QString& statement)
{
    using Kind = db::TranslatedStatement::Kind;
    const db::TranslatedStatement& translated = db::OracleDialect::translate(statement);
    switch (translated.kind) {
    case Kind::Sql:
        return translated.sql.trimmed();
    case Kind::SetRole:
        return QStringLiteral("-- SET ROLE %1: checked and kept by the session, not sent to SQLite")
            .arg(translated.roleName);
    case Kind::SetNlsParameters:
        return QStringLiteral("-- language settings: nothing to do on SQLite");
    case Kind::SetEmpresa:
        return QStringLiteral("-- company :%1 kept by the session").arg(translated.empresaParameter);
    }
    return {};
}

bool returnsRows(const QString& statement)
{
    for (const db::SqlToken& token : db::SqlTokenizer::tokenize(statement)) {
        if (token.isTrivia())
            continue;
        return token.is(db::SqlKeyword::Select) || token.is(db::SqlKeyword::With) || token.isOperator(u"(");
    }
    return false;
}

// Where the statements run: the session's connection or a scratch file.
class Target {
public:
    explicit Target(const SqlShellOptions& options)
    {
        if (options.connection) {
            session_ = std::make_unique<ReportSession>(
                loadConnection(*options.connection, session::RolePasswordConfig::configFilePath()),
                options.connection->company);
            backend_ = &session_->library.DBXConnection.backend();
        } else {
            scratch_ = db::SqliteBackend::withoutLogOn(options.database);
            scratch_->open();
            backend_ = scratch_.get();
        }
        // Any text may be given here: each statement of the embedded engine
        // is bounded (an Oracle server applies its own profile limits).
        if (auto* embedded = dynamic_cast<db::SqliteBackend*>(backend_)) {
            db::StatementLimits limits;
            limits.time = std::chrono::seconds(options.timeLimitSeconds);
            limits.memoryBytes = qint64(options.memoryLimitMiB) << 20;
            limits.stopRequested = &interruptRequested;
            embedded->setStatementLimits(std::move(limits));
        }
    }

    // The rows of `statement` as text; nothing for a statement without rows.
    QString run(const QString& statement)
    {
        if (!returnsRows(statement)) {
            backend_->execute(statement, {});
            return {};
        }
        return resultText(backend_->select(statement, {}));
    }

private:
    std::unique_ptr<ReportSession> session_;
    std::unique_ptr<db::SqliteBackend> scratch_;
    db::SqlBackend* backend_ = nullptr;
};

int run(const SqlShellOptions& options)
{
    const QStringList statements =
        options.statement ? QStringList{*options.statement} : splitStatements(readStandardInput());
    if (options.translate) {
        for (const QString& statement : statements)
            print(translation(statement) + u'\n');
        return 0;
    }
    Target target(options);
    catchInterrupt();
    bool first = true;
    for (const QString& statement : statements) {
        const QString rows = target.run(statement);
        if (rows.isEmpty())
            continue;
        print(first ? rows : u'\n' + rows); // a blank line between results
        first = false;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A --connection log-on holds passwords in memory.
    disableCoreDumps();
    return runProgram("r101-sql", [&] {
        QCoreApplication application(argc, argv);
        // File names keep their bytes: Qt's own list would change those that are not UTF-8.
        const SqlShellOptions options = SqlShellOptions::parse(argumentsOf(argc, argv));
        if (options.help) {
            std::fputs(SqlShellOptions::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        return run(options);
    });
}
