#pragma once

#include "store/Engine.h"
#include "store/FieldValue.h"
#include "store/SqlBuilder.h"

#include <cstdint>
#include <optional>

namespace traxel {

class Database;
class TableCursor;

// A computed field of a table: the value of `resultField` of the first row of the source
// table (in its read order, and under its filter when its filtering is on) whose
// `sourceKey` equals the row's `keyField`. Its statement is prepared once and serves
// until the source's filter fields or read order change.
class LookupField {
public:
    LookupField(Database& database, const LookupDef& lookup);

    int field() const { return lookup_.field; }
    int keyField() const { return lookup_.keyField; }

    // `source`: the table object the values are read from; without one, the whole source
    // table in its primary order. A NULL key finds nothing.
    StoredValue read(const StoredValue& key, const TableCursor* source) const;

private:
    EngineStatement& statement(const TableCursor* source) const;

    Database& db_;
    const LookupDef& lookup_;
    const SqlBuilder sql_;
    const int sourceKey_;
    mutable EngineStatement* stmt_ = nullptr;
    mutable std::optional<std::uint64_t> shape_; // of the source when prepared; 0: no source
};

} // namespace traxel
