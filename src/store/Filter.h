#pragma once

#include "common/DateTime.h"
#include "store/FieldValue.h"

#include <QString>
#include <vector>

namespace traxel {

struct TableDef;

// A field of a filter and the value, in its stored form, that the field must equal.
struct FilterTerm {
    QString field;
    StoredValue value;
    friend bool operator==(const FilterTerm&, const FilterTerm&) = default;
};

// A selection of a table's rows of one of the five forms the windows use: the rows whose
// fields of `terms()` equal their values. Made by the builders below from typed values,
// or by `parseFilter` from a filter text; either way the values are bound to the
// statements and never become SQL.
class FilterCondition {
public:
    enum class Form { None, MeasIdx, Mstid, RecPrdIdx, RecPrdIdxObjIdx, RecPrdIdxStrOutTime };

    FilterCondition() = default; // every row

    // "MeasIdx=" + job key
    static FilterCondition byJob(long long measIdx);
    // "MSTID='" + exchange id + "'"; the id as stored, quotes and all
    static FilterCondition byExchange(const QString& mstid);
    // "RecPrdIdx=" + period key
    static FilterCondition byPeriod(long long recPrdIdx);
    // "(RecPrdIdx=" + period key + ") and (ObjIdx=" + trunk group row key + ")"
    static FilterCondition byPeriodAndObject(long long recPrdIdx, long long objIdx);
    // "(RecPrdIdx=" + period key + ") and (StrOutTime='" + time text + "')"; the time of
    // day of `strOutTime` counts
    static FilterCondition byPeriodAndStartTime(long long recPrdIdx, TDateTime strOutTime);

    Form form() const { return form_; }
    bool isEmpty() const { return form_ == Form::None; }
    // In the order their values are bound.
    const std::vector<FilterTerm>& terms() const { return terms_; }
    // The filter text of the form; a time as "H:mm:ss". Empty for no filter.
    QString text() const;

    friend bool operator==(const FilterCondition&, const FilterCondition&) = default;

private:
    FilterCondition(Form form, std::vector<FilterTerm> terms);

    Form form_ = Form::None;
    std::vector<FilterTerm> terms_;
};

// The positions in `table` of the fields the filter compares, and the values it binds to
// them, both in the order of terms().
std::vector<int> termFields(const FilterCondition& filter, const TableDef& table);
std::vector<StoredValue> termValues(const FilterCondition& filter);

// Throws EDatabaseError naming the text when it has none of the forms or names a field
// the table does not have.
FilterCondition parseFilter(const QString& filterText, const TableDef& table);

// Throws EDatabaseError naming `filterText` when the condition names a field the table
// does not have.
void checkFilterFields(const FilterCondition& filter, const QString& filterText,
                       const TableDef& table);

} // namespace traxel
