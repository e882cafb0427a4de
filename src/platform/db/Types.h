#pragma once

namespace db {

// The SQL dialect a connection speaks; every statement of the library is written in Oracle's.
enum class Dialect { Oracle, SQLite, PostgreSQL };

// Type of a result column as the layer exposes it. Numbers arrive as floating point.
enum class ColumnType { Unknown, String, Float, DateTime, Blob, Memo };

} // namespace db
