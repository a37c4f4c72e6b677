#include "dbconnect.h"

#include "db/dbupgrade.h"
#include "util/ascii.h"

#include <memory>

namespace {

// How long a statement waits for another program's lock before it fails.
constexpr int BusyTimeoutMs = 2000;

// The engine's message, preceded by what it means for the user when the
// cause lies outside the program (a file, a disk, another program).
std::string EngineMessage(sqlite3* db)
{
    if (!db)
        return "out of memory";
    const char* hint = nullptr;
    switch (sqlite3_errcode(db) & 0xFF) {
    case SQLITE_READONLY: hint = "数据库文件是只读的，不能保存"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: hint = "数据库正被其他程序使用"; break;
    case SQLITE_FULL: hint = "磁盘已满"; break;
    case SQLITE_NOTADB: hint = "不是数据库文件"; break;
    case SQLITE_CORRUPT: hint = "数据库文件已损坏"; break;
    case SQLITE_CANTOPEN: hint = "无法打开数据库文件"; break;
    case SQLITE_IOERR: hint = "读写数据库文件出错"; break;
    case SQLITE_PERM: hint = "没有访问数据库文件的权限"; break;
    default: break;
    }
    std::string message = sqlite3_errmsg(db);
    return hint ? std::string(hint) + "（" + message + "）" : message;
}

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* db, const std::string& sql, const std::vector<TValue>& params)
{
    if (!db)
        throw TDBError(DatabaseNotOpen);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw TDBError(EngineMessage(db));
    Statement statement(raw, &sqlite3_finalize);
    for (std::size_t i = 0; i < params.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        const TValue& value = params[i];
        int rc = SQLITE_OK;
        if (const auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text(raw, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(raw, index, *number);
        else if (const auto* real = std::get_if<double>(&value))
            rc = sqlite3_bind_double(raw, index, *real);
        else
            rc = sqlite3_bind_null(raw, index);
        if (rc != SQLITE_OK)
            throw TDBError(EngineMessage(db));
    }
    return statement;
}

// Steps a statement to its end, past any rows; throws TDBError.
void RunToEnd(sqlite3* db, sqlite3_stmt* statement)
{
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw TDBError(EngineMessage(db));
}

TFieldKind KindOfDeclared(const char* declared)
{
    std::string type = AsciiUppered(declared ? declared : "");
    if (type.find("INT") != std::string::npos)
        return TFieldKind::Integer;
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos)
        return TFieldKind::Float;
    return TFieldKind::Text;
}

TValue ColumnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    }
}

}  // namespace

TDBConnect::~TDBConnect()
{
    Disconnect();
}

std::string TDBConnect::OpenDatabase(const std::string& path)
{
    LastResult = "ok";
    if (AsciiEqualNoCase(path, DatabaseName) && Connected())
        return "ok";
    DatabaseName = path;
    Connect();
    return LastResult;
}

void TDBConnect::Connect()
{
    Disconnect();
    LastResult = "ok";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(DatabaseName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A file that is not a database opens lazily; reading its schema tells at once.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "pragma schema_version", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = EngineMessage(db);
        sqlite3_close(db);
        LastResult = "数据库连接失败。\r\n" + reason + "\r\n" + DatabaseName;
        return;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    Connection = db;
    std::string upgraded = UpgradeDatabase(*this);
    if (upgraded != "ok") {
        Disconnect();
        LastResult = "数据库连接失败。\r\n" + upgraded + "\r\n" + DatabaseName;
    }
}

void TDBConnect::Disconnect() noexcept
{
    if (Connection) {
        sqlite3_close_v2(Connection);
        Connection = nullptr;
    }
}

void TDBConnect::Execute(const std::string& sql, const std::vector<TValue>& params)
{
    Statement statement = Prepare(Connection, sql, params);
    RunToEnd(Connection, statement.get());
}

void TDBConnect::ExecuteScript(std::string_view sql)
{
    if (!Connection)
        throw TDBError(DatabaseNotOpen);
    const char* at = sql.data();
    const char* const end = at + sql.size();
    while (at < end) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(Connection, at, static_cast<int>(end - at), &raw, &at) != SQLITE_OK)
            throw TDBError(EngineMessage(Connection));
        Statement statement(raw, &sqlite3_finalize);
        if (raw)  // null for a stretch of blanks and comments only
            RunToEnd(Connection, raw);
    }
}

void TDBConnect::Rollback() noexcept
{
    if (Connection && !sqlite3_get_autocommit(Connection))
        sqlite3_exec(Connection, "rollback", nullptr, nullptr, nullptr);
}

void TDBQuery::Open(const std::string& sql, const std::vector<TValue>& params)
{
    Close();
    sqlite3* db = connect_ ? connect_->Connection : nullptr;
    Statement statement = Prepare(db, sql, params);
    sqlite3_stmt* raw = statement.get();
    TMemData result;
    int columns = sqlite3_column_count(raw);
    for (int i = 0; i < columns; ++i)
        result.AddField(sqlite3_column_name(raw, i), KindOfDeclared(sqlite3_column_decltype(raw, i)));
    result.Open();
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        result.Append();
        for (int i = 0; i < columns; ++i)
            result.SetValue(result.Fields()[i].Name, ColumnValue(raw, i));
        result.Post();
    }
    if (rc != SQLITE_DONE)
        throw TDBError(EngineMessage(db));
    result.First();
    data_ = std::move(result);
}

std::string QuotedStr(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

TCodeSql WithCode(const std::string& sql, const std::string& code)
{
    TCodeSql result{sql, sql, code};
    std::size_t at = sql.find("%s");
    if (at != std::string::npos) {
        result.Shown.replace(at, 2, QuotedStr(code));
        result.Run.replace(at, 2, "?");
    }
    return result;
}
